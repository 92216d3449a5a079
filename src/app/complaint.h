#pragma once
#include <functional>
#include <string_view>

namespace kolven {

// A line on standard error, "kolven: " before it: how the program says what
// it could not do outside the screen.
void complain(std::string_view message);

// While one lives, complaints go to its function instead of standard error
// (a caller in the same process that reports them its own way).
class ComplaintsTo {
 public:
  explicit ComplaintsTo(std::function<void(std::string_view)> to);
  ~ComplaintsTo();
  ComplaintsTo(const ComplaintsTo&) = delete;
  ComplaintsTo& operator=(const ComplaintsTo&) = delete;

 private:
  std::function<void(std::string_view)> previous_;
};

}  // namespace kolven
