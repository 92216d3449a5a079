#include "core/ordered_work.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/presenter.h"
#include "platform/stop_signal.h"
#include "support/stop_after.h"

namespace kolven {
namespace {

using testing::StopAfter;

// Item k makes the values k * 1000 + 0 .. k * 1000 + (k % 7) * 50, handing
// over every 16: whatever the threads, consume sees them all in order and no
// slot ever holds more than 16.
TEST(OrderedWork, PartsHandedOverArriveInItemOrderAndStaySmall) {
  constexpr int kItems = 60, kPart = 16;
  std::vector<int> expected;
  for (int k = 0; k < kItems; ++k)
    for (int v = 0; v <= (k % 7) * 50; ++v) expected.push_back(k * 1000 + v);
  platform::Machine machine;
  platform::ScopedMachine installed(machine);
  for (int threads : {1, 4, 0}) {
    const int window = std::max(8, workerCount(threads));
    std::vector<std::vector<int>> slots(static_cast<size_t>(window));
    std::vector<int> seen;
    size_t largest = 0;
    runInOrder(
        kItems, workerCount(threads), window,
        [&](int item, int slot, const HandOver& handOver) {
          std::vector<int>& held = slots[size_t(slot)];
          for (int v = 0; v <= (item % 7) * 50; ++v) {
            held.push_back(item * 1000 + v);
            if (held.size() == kPart) handOver();
          }
        },
        [&](int, int slot) {
          std::vector<int>& held = slots[size_t(slot)];
          largest = std::max(largest, held.size());
          seen.insert(seen.end(), held.begin(), held.end());
          held.clear();
        });
    EXPECT_EQ(seen, expected) << threads;
    EXPECT_LE(largest, size_t(kPart)) << threads;
  }
}

// F10 while items make parts without end: the stop leaves at once, the
// workers waiting to hand over are released and nothing is left running.
TEST(OrderedWork, StopEndsItemsThatNeverFinish) {
  for (int threads : {1, 0}) {
    platform::Machine machine;
    StopAfter stop(20);
    machine.presenter = &stop;
    platform::ScopedMachine installed(machine);
    const int window = std::max(16, workerCount(threads));
    std::vector<int> held(static_cast<size_t>(window));
    int parts = 0;
    EXPECT_THROW(runInOrder(
                     16, workerCount(threads), window,
                     [&](int, int slot, const HandOver& handOver) {
                       for (;;) {
                         ++held[size_t(slot)];
                         handOver();
                       }
                     },
                     [&](int, int slot) {
                       ++parts;
                       held[size_t(slot)] = 0;
                     }),
                 platform::StopSignal)
        << threads;
    EXPECT_GE(parts, 1) << threads;
  }
}

// Work in no set order: every item runs once whatever the threads; the
// first failure leaves, the workers take no item after it and are done
// before it does; and F10 while items run without end stops them all.
TEST(RunEach, RunsEveryItemOnceAndStopsOnTheFirstFailureOrF10) {
  platform::Machine machine;
  platform::ScopedMachine installed(machine);
  for (int threads : {1, 3, 0}) {
    std::vector<std::atomic<int>> runs(500);
    runEach(500, workerCount(threads), [&](int item, int) { ++runs[size_t(item)]; });
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& r) { return r == 1; })) << threads;

    std::atomic<int> started{0}, running{0};
    EXPECT_THROW(runEach(10000, workerCount(threads),
                         [&](int item, int) {
                           ++started, ++running;
                           if (item == 40) {
                             --running;
                             throw std::runtime_error("item 40");
                           }
                           std::this_thread::sleep_for(std::chrono::microseconds(50));
                           --running;
                         }),
                 std::runtime_error)
        << threads;
    EXPECT_EQ(running, 0) << threads;
    EXPECT_LT(started, 10000) << threads;
  }
  // F10: the calling thread sees it between items on one thread, every 10 ms
  // of waiting on more.
  for (int threads : {1, 0}) {
    platform::Machine stopped;
    StopAfter stop(3);
    stopped.presenter = &stop;
    platform::ScopedMachine f10(stopped);
    std::atomic<int> started{0}, running{0};
    EXPECT_THROW(runEach(100000, workerCount(threads),
                         [&](int, int) {
                           ++started, ++running;
                           std::this_thread::sleep_for(std::chrono::microseconds(100));
                           --running;
                         }),
                 platform::StopSignal)
        << threads;
    EXPECT_EQ(running, 0) << threads;
    EXPECT_LT(started, 100000) << threads;
  }
}

}  // namespace
}  // namespace kolven
