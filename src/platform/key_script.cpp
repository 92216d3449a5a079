#include "platform/key_script.h"

#include <array>
#include <utility>

#include "platform/cp932.h"

namespace kolven::platform {

namespace {

constexpr std::array<std::pair<std::string_view, KeyKind>, 11> kNamedKeys{{
    {"Enter", KeyKind::Enter},
    {"Up", KeyKind::Up},
    {"Down", KeyKind::Down},
    {"Left", KeyKind::Left},
    {"Right", KeyKind::Right},
    {"PgUp", KeyKind::PageUp},
    {"PgDn", KeyKind::PageDown},
    {"F10", KeyKind::Stop},
    {"PrtSc", KeyKind::PrintScreen},
    {"Backspace", KeyKind::Backspace},
    {"Esc", KeyKind::Escape},
}};

size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::vector<Key> parseKeyScript(std::string_view script) {
  std::vector<Key> keys;
  size_t i = 0;
  while (i < script.size()) {
    const unsigned char c = static_cast<unsigned char>(script[i]);
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '{') {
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
      const size_t close = script.find('}', i);
      if (close == std::string_view::npos) throw KeyScriptError{"key script: unclosed \"{\" at byte " + std::to_string(i)};
      const std::string_view name = script.substr(i + 1, close - i - 1);
      bool found = false;
      for (const auto& [keyName, kind] : kNamedKeys) {
        if (keyName == name) {
          keys.push_back(Key::of(kind));
          found = true;
          break;
        }
      }
      if (!found) throw KeyScriptError{"key script: unknown key {" + std::string(name) + "}"};
      i = close + 1;
      continue;
    }
    if (c < 0x80) {
      keys.push_back(Key::ch(c));
      ++i;
      continue;
    }
    const size_t len = utf8Length(c);
    const std::string bytes = utf8ToCp932(script.substr(i, len));
    if (bytes.empty())
      throw KeyScriptError{"key script: character at byte " + std::to_string(i) + " has no code-page form"};
    for (unsigned char b : bytes) keys.push_back(Key::ch(b));
    i += len;
  }
  return keys;
}

}  // namespace kolven::platform
