#include "core/ordered_work.h"

#include "platform/background_queue.h"

namespace kolven::detail {
namespace {

// Threads started once and kept for the program: starting a dozen threads
// costs more than a small hidden-line map. As many as a run asks for, one
// task each.
constexpr int kMostWorkers = 1024;

platform::BackgroundQueue& pool() {
  static platform::BackgroundQueue workers(kMostWorkers, kMostWorkers);
  return workers;
}

}  // namespace

int startPoolJob(int count, const std::function<void()>* task) {
  return pool().handEach(count, [task] { (*task)(); });
}

void finishPoolJob() { pool().settle(); }

bool poolJobFinishedWithin(std::chrono::milliseconds time) { return pool().settle(time); }

}  // namespace kolven::detail
