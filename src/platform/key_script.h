#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

namespace kolven::platform {

struct KeyScriptError {
  std::string message;  // one line, names the offending key
};

// A key script: UTF-8 text; characters are typed as they stand (non-ASCII as
// their code-page bytes), line breaks are ignored, {Name} is a special key
// ({Enter} {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Home} {F10} {PrtSc}
// {Backspace} {Esc}; {S-Up} {S-Down} {S-Left} {S-Right} with Shift held),
// {{} types "{" and {}} types "}". Throws KeyScriptError.
std::vector<Key> parseKeyScript(std::string_view script);

}  // namespace kolven::platform
