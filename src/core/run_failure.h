#pragma once
#include <string>

namespace kolven {

// A run or an action that cannot go on: the message (at most 38 characters, plain
// words) goes to the menu's entry line. Thrown where the cause is found, caught
// by the driver or the menu.
struct RunFailure {
  std::string message;
};

}  // namespace kolven
