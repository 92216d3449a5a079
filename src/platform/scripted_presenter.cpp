/*
 * Plays keys from a queue: waitKey and checkStop first let handleMachineKeys act on Stop and
 * PrintScreen at the head, and each key removed is counted in keysRead_, the position that bell
 * notes down.
 */
#include "platform/scripted_presenter.h"

#include "platform/machine.h"
#include "platform/stop_signal.h"

namespace kolven::platform {

ScriptedPresenter::ScriptedPresenter(std::vector<Key> keys) : keys_(keys.begin(), keys.end()) {}

void ScriptedPresenter::type(std::string_view text) {
  for (unsigned char c : text) keys_.push_back(Key::ch(c));
}

void ScriptedPresenter::handleMachineKeys(Machine& machine) {
  // Loops because print-screen keys may follow one another; an ordinary key stays at the head for
  // waitKey.
  while (!keys_.empty()) {
    const KeyKind kind = keys_.front().kind;
    if (kind == KeyKind::Stop) {
      keys_.pop_front();
      // Counted before the throw, so keysRead() includes the Stop key.
      ++keysRead_;
      throw StopSignal{};
    }
    if (kind != KeyKind::PrintScreen) return;
    keys_.pop_front();
    ++keysRead_;
    if (onPrintScreen) onPrintScreen(machine);
  }
}

Key ScriptedPresenter::waitKey(Machine& machine) {
  handleMachineKeys(machine);
  if (keys_.empty()) throw StopSignal{};  // the script ran out: end as on F10
  const Key key = keys_.front();
  keys_.pop_front();
  ++keysRead_;
  return key;
}

void ScriptedPresenter::checkStop(Machine& machine) { handleMachineKeys(machine); }

void ScriptedPresenter::bell(Machine&) { bells_.push_back(keysRead_); }

}  // namespace kolven::platform
