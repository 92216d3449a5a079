#pragma once
#include <string>
#include <string_view>

namespace kolven {

// Messages on the menu's entry line: row 22 from column 40, 38 cells.
constexpr size_t kEntryMessageWidth = 38;

// The words, then the name without the blanks a chosen name is padded with,
// cut to the entry line without splitting a double-byte character.
std::string entryMessage(std::string_view words, std::string_view name = {});

}  // namespace kolven
