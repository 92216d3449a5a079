/*
 * Turns a script into the list of keys to type, in one pass over its bytes. At each position the
 * parser skips a line break, looks up a braced name in a fixed table, or takes one character,
 * which outside ASCII is checked as UTF-8 and converted to code-page bytes. The first error
 * throws, and the keys gathered so far go with it.
 */
#include "platform/key_script.h"

#include <array>
#include <utility>

#include "platform/cp932.h"
#include "platform/files.h"

namespace kolven::platform {

namespace {

// Names match exactly, case included, so {enter} is unknown. The size must equal the number of
// entries: a spare one would have an empty name and make {} a key.
constexpr std::array<std::pair<std::string_view, Key>, 16> kNamedKeys{{
    {"Enter", Key::of(KeyKind::Enter)},
    {"Up", Key::of(KeyKind::Up)},
    {"Down", Key::of(KeyKind::Down)},
    {"Left", Key::of(KeyKind::Left)},
    {"Right", Key::of(KeyKind::Right)},
    {"S-Up", Key::withShift(KeyKind::Up)},
    {"S-Down", Key::withShift(KeyKind::Down)},
    {"S-Left", Key::withShift(KeyKind::Left)},
    {"S-Right", Key::withShift(KeyKind::Right)},
    {"PgUp", Key::of(KeyKind::PageUp)},
    {"PgDn", Key::of(KeyKind::PageDown)},
    {"Home", Key::of(KeyKind::Home)},
    {"F10", Key::of(KeyKind::Stop)},
    {"PrtSc", Key::of(KeyKind::PrintScreen)},
    {"Backspace", Key::of(KeyKind::Backspace)},
    {"Esc", Key::of(KeyKind::Escape)},
}};

// The length of the well-formed UTF-8 sequence of a non-ASCII character at
// pos, or 0: a stray, overlong, surrogate or cut-off sequence must not take
// the line break or brace after it as part of a character.
size_t utf8Length(std::string_view s, size_t pos) {
  const unsigned char lead = static_cast<unsigned char>(s[pos]);
  // 0x80 to 0xBF cannot start a character, 0xC0 and 0xC1 would only start overlong forms, and
  // leads above 0xF4 pass the last code point.
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || pos + length > s.size()) return 0;
  const unsigned char second = static_cast<unsigned char>(s[pos + 1]);
  // Four leads narrow the second byte: E0 80 and F0 80 would be overlong, ED A0 a surrogate, and
  // F4 90 beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (second < low || second > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return 0;
  return length;
}

// Control bytes of an unknown name as \xNN, so that the message stays readable.
std::string shownName(std::string_view name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    if (isControlCharacter(c)) {
      const unsigned char b = static_cast<unsigned char>(c);
      out += "\\x";
      // Byte 0x1B takes digits 1 and 11 and shows as \x1B.
      out += digits[b >> 4];
      out += digits[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<Key> parseKeyScript(std::string_view script) {
  std::vector<Key> keys;
  size_t i = 0;
  while (i < script.size()) {
    // Unsigned, since a signed char of 0x80 or more would be negative and pass the ASCII test
    // below.
    const unsigned char c = static_cast<unsigned char>(script[i]);
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '{') {
      // Both brace escapes must be tried before the search for a closing brace, which would read
      // {{} as a key named "{" and {}} as an empty name.
      if (script.substr(i, 3) == "{{}") {
        keys.push_back(Key::ch('{'));
        i += 3;
        continue;
      }
      if (script.substr(i, 3) == "{}}") {
        keys.push_back(Key::ch('}'));
        i += 3;
        continue;
      }
      // A name ends on its line, so that the message naming it is one line.
      const size_t close = script.find_first_of("}\r\n", i);
      if (close == std::string_view::npos || script[close] != '}')
        throw KeyScriptError{"key script: unclosed \"{\" at byte " + std::to_string(i)};
      const std::string_view name = script.substr(i + 1, close - i - 1);
      bool found = false;
      for (const auto& [keyName, key] : kNamedKeys) {
        if (keyName == name) {
          keys.push_back(key);
          found = true;
          break;
        }
      }
      if (!found) throw KeyScriptError{"key script: unknown key {" + shownName(name) + "}"};
      i = close + 1;
      continue;
    }
    if (c < 0x80) {
      keys.push_back(Key::ch(c));
      ++i;
      continue;
    }
    const size_t len = utf8Length(script, i);
    if (len == 0) throw KeyScriptError{"key script: byte " + std::to_string(i) + " is not UTF-8"};
    const std::string bytes = utf8ToCp932(script.substr(i, len));
    if (bytes.empty())
      throw KeyScriptError{"key script: character at byte " + std::to_string(i) + " has no code-page form"};
    // One key per code-page byte, in order: the three bytes E3 81 82 become the keys 82 and A0,
    // while i moves on by three.
    for (unsigned char b : bytes) keys.push_back(Key::ch(b));
    i += len;
  }
  return keys;
}

}  // namespace kolven::platform
