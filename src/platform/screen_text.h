#pragma once
#include <string>

#include "platform/text_layer.h"

namespace kolven::platform {

// The text layer as UTF-8: 25 lines ending in LF, trailing blanks removed; the
// frame codes 15-20 as box-drawing characters, double-byte characters and
// half-width katakana decoded, other control codes as blanks.
std::string screenText(const TextLayer& text);

}  // namespace kolven::platform
