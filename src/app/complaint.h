#pragma once
#include <string_view>

namespace kolven {

// A line on standard error, "kolven: " before it: how the program says what
// it could not do outside the screen.
void complain(std::string_view message);

}  // namespace kolven
