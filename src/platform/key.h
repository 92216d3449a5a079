#pragma once
#include <cstdint>

namespace kolven::platform {

// One key as the program sees it. Characters are bytes of the code page; a
// double-byte character arrives as two Character keys in a row.
enum class KeyKind : uint8_t {
  Character,
  Enter,
  Up,
  Down,
  Left,
  Right,
  PageUp,
  PageDown,
  Backspace,
  Escape,
  Stop,         // F10: ends the program at once
  PrintScreen,  // hard copy of the screen
  Home,
  // The pointer, only while a screen asks for it (acceptPointer): a drag with
  // the left button held, by (dx, dy) screen pixels, and the wheel turned by
  // dy notches (away from the user positive).
  Drag,
  Wheel,
};

struct Key {
  KeyKind kind = KeyKind::Character;
  uint8_t character = 0;  // for Character
  // A cursor key with Shift held; a screen that has no use for Shift takes it
  // as the plain key.
  bool shifted = false;
  int16_t dx = 0, dy = 0;  // for Drag and Wheel

  static constexpr Key of(KeyKind k) { return Key{k, 0}; }
  static constexpr Key ch(uint8_t c) { return Key{KeyKind::Character, c}; }
  static constexpr Key withShift(KeyKind k) { return Key{k, 0, true}; }
  static constexpr Key drag(int dx, int dy) { return Key{KeyKind::Drag, 0, false, int16_t(dx), int16_t(dy)}; }
  static constexpr Key wheel(int notches) { return Key{KeyKind::Wheel, 0, false, 0, int16_t(notches)}; }
  bool operator==(const Key&) const = default;
};

}  // namespace kolven::platform
