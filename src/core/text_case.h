#pragma once
#include <string>
#include <string_view>

// Upper-casing and blank trimming of typed texts, shared by the menu, the file
// chooser and the run dialogue.
namespace kolven {

// Letters a..z to upper case; the trail byte of a double-byte character is kept
// as it is, so a Shift-JIS character is never changed.
std::string upperCase(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);
std::string_view trimBlanks(std::string_view text);

}  // namespace kolven
