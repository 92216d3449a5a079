#pragma once
#include <string>
#include <string_view>

namespace kolven {

// The words, then the name without the blanks a chosen name is padded with,
// cut to the entry line without splitting a double-byte character.
std::string entryMessage(std::string_view words, std::string_view name = {});

}  // namespace kolven
