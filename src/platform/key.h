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
  Stop,       // F10: ends the program at once
  PrintScreen // hard copy of the screen
};

struct Key {
  KeyKind kind = KeyKind::Character;
  uint8_t character = 0;  // for Character

  static Key of(KeyKind k) { return Key{k, 0}; }
  static Key ch(uint8_t c) { return Key{KeyKind::Character, c}; }
  bool operator==(const Key&) const = default;
};

}  // namespace kolven::platform
