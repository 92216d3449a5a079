#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/key.h"
#include "platform/presenter.h"

namespace kolven::platform {

// The headless presenter: keys come from a script. When the script runs out
// the program ends as if F10 was pressed. F10 and the print-screen key act when
// they reach the head of the script wherever the program looks at the keyboard,
// the stop checks of a run included.
class ScriptedPresenter : public Presenter {
 public:
  ScriptedPresenter() = default;
  explicit ScriptedPresenter(std::vector<Key> keys);

  void push(Key key) { keys_.push_back(key); }
  void type(std::string_view text);  // characters, then nothing else

  Key waitKey(Machine& machine) override;
  void checkStop(Machine& machine) override;
  void bell(Machine& machine) override;

  // For each bell, the number of script keys read before it.
  const std::vector<size_t>& bells() const { return bells_; }
  size_t keysRead() const { return keysRead_; }
  size_t keysLeft() const { return keys_.size(); }

  // Called when the print-screen key reaches the head of the script.
  std::function<void(Machine&)> onPrintScreen;

 private:
  // Acts on F10 and print screen at the head of the script.
  void handleMachineKeys(Machine& machine);
  std::deque<Key> keys_;
  std::vector<size_t> bells_;
  size_t keysRead_ = 0;
};

}  // namespace kolven::platform
