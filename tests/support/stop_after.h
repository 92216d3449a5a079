#pragma once
#include "platform/presenter.h"
#include "platform/stop_signal.h"

namespace kolven::testing {

// F10 at the n-th stop check (at once when a key is waited for): for tests
// that a long computation stops promptly and leaves nothing running.
struct StopAfter : platform::Presenter {
  int left;
  explicit StopAfter(int n) : left(n) {}
  platform::Key waitKey(platform::Machine&) override { throw platform::StopSignal{}; }
  void checkStop(platform::Machine&) override {
    if (--left <= 0) throw platform::StopSignal{};
  }
  void bell(platform::Machine&) override {}
};

}  // namespace kolven::testing
