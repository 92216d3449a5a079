#pragma once
#include <string>

namespace kolven {

// A run or an action that cannot go on: the message (at most 38 characters, plain
// words) goes to the menu's entry line. Made by failure() of failure_messages.h
// and thrown where the cause is found; the main loop alone turns it into the
// entry line's message.
struct RunFailure {
  std::string message;
};

}  // namespace kolven
