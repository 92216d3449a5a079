/*
 * Upper-cases into a new string but trims by narrowing a view, so a trimmed result is valid only
 * while the caller's bytes are; tabs stay.
 */
#include "core/text_case.h"

#include "platform/cp932.h"

namespace kolven {

std::string upperCase(std::string_view text) { return platform::upperCaseLetters(text); }

std::string_view trimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return trimTrailingBlanks(text);
}

}  // namespace kolven
