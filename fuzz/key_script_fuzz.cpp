// The key-script parser: any bytes give keys or a one-line error, never a
// crash; a script rebuilt from the keys it gave parses to the same keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/cp932.h"
#include "platform/font.h"
#include "platform/key_script.h"

namespace {

using kolven::platform::Key;
using kolven::platform::KeyKind;

// Shift is told apart for the four arrows alone; for the other kinds key.shifted is not looked at.
const char* nameOf(const Key& key) {
  switch (key.kind) {
    case KeyKind::Enter:
      return "{Enter}";
    case KeyKind::Up:
      return key.shifted ? "{S-Up}" : "{Up}";
    case KeyKind::Down:
      return key.shifted ? "{S-Down}" : "{Down}";
    case KeyKind::Left:
      return key.shifted ? "{S-Left}" : "{Left}";
    case KeyKind::Right:
      return key.shifted ? "{S-Right}" : "{Right}";
    case KeyKind::Home:
      return "{Home}";
    case KeyKind::PageUp:
      return "{PgUp}";
    case KeyKind::PageDown:
      return "{PgDn}";
    case KeyKind::Backspace:
      return "{Backspace}";
    case KeyKind::Escape:
      return "{Esc}";
    case KeyKind::Stop:
      return "{F10}";
    case KeyKind::PrintScreen:
      return "{PrtSc}";
    // Characters are spelled by scriptOf, which never asks for their name. A Drag or Wheel key
    // gets an empty name, so it would drop out of the rebuilt script.
    case KeyKind::Character:
    case KeyKind::Drag:  // the pointer's, never from a script
    case KeyKind::Wheel:
      break;
  }
  return "";
}

// The keys as a script: characters as UTF-8, braces escaped, special keys by name.
std::string scriptOf(const std::vector<Key>& keys) {
  std::string out;
  // Counted by index because a double-byte character uses up two keys in one turn.
  for (size_t k = 0; k < keys.size(); ++k) {
    const Key& key = keys[k];
    if (key.kind != KeyKind::Character) {
      out += nameOf(key);
    } else if (key.character == '{') {
      // A bare brace would start a key's name, so each brace is written as a name of its own.
      out += "{{}";
    } else if (key.character == '}') {
      out += "{}}";
    } else if (key.character < 0x80) {
      out += char(key.character);
    } else {
      std::string bytes(1, char(key.character));
      // The two bytes of a double-byte character must be converted together: after the lead byte
      // 0x83 the second may be 0x7B, which on its own would be taken for an opening brace. A lead
      // byte at the end, or before a special key, is converted alone.
      if (kolven::platform::isLeadByte(key.character) && k + 1 < keys.size() && keys[k + 1].kind == KeyKind::Character)
        bytes += char(keys[++k].character);
      out += kolven::platform::cp932ToUtf8(bytes);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<Key> keys;
  try {
    keys = kolven::platform::parseKeyScript(script);
  } catch (const kolven::platform::KeyScriptError& e) {
    FUZZ_REQUIRE(!e.message.empty() && e.message.find('\n') == std::string::npos);
    return 0;
  }
  for (const Key& key : keys)
    FUZZ_REQUIRE(key.kind != KeyKind::Character || (key.character != '\r' && key.character != '\n'));
  const std::string again = scriptOf(keys);
  try {
    // The keys are compared, not the texts. FUZZ_REQUIRE aborts and throws nothing, so the catch
    // below sees only the parser's refusal.
    FUZZ_REQUIRE(kolven::platform::parseKeyScript(again) == keys);
  } catch (const kolven::platform::KeyScriptError&) {
    // A string literal is never null, so this condition is always false and its text becomes the
    // printed message.
    FUZZ_REQUIRE(!"the script of parsed keys is refused");
  }
  return 0;
}
