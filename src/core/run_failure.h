#pragma once
#include <string>
#include <vector>

namespace kolven {

// A run or an action that cannot go on: the message (at most 38 characters, plain
// words) goes to the menu's entry line. Made by failure() of failure_messages.h
// and thrown where the cause is found; the main loop alone turns it into the
// entry line's message.
struct RunFailure {
  std::string message;
  // The message before it was fitted to the entry line, and the file name it
  // names when that is a file the run makes (batch runs show it whole, with
  // the name where it was made); empty when the message is whole already.
  std::string whole = {};
  std::string madeFile = {};

  const std::string& wholeMessage() const { return whole.empty() ? message : whole; }
};

}  // namespace kolven
