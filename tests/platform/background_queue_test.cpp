#include "platform/background_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace kolven::platform;

namespace {

// A gate jobs wait at until the test opens it.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    arrived_.notify_all();
    opened_.wait(lock, [&] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void awaitArrivals(int n) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return waiting_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_, arrived_;
  int waiting_ = 0;
  bool open_ = false;
};

TEST(BackgroundQueue, OneThreadRunsTheJobsInTheOrderHanded) {
  BackgroundQueue queue(1, 2);
  std::vector<int> order;  // touched by the one thread only, read after settle
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(queue.hand([&order, i] { order.push_back(i); }));
  queue.settle();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(BackgroundQueue, HandingWaitsForRoomOnceCapacityJobsWait) {
  BackgroundQueue queue(1, 2);
  Gate gate;
  ASSERT_TRUE(queue.hand([&] { gate.pass(); }));
  gate.awaitArrivals(1);  // the first job runs and holds the thread
  ASSERT_TRUE(queue.hand([] {}));
  ASSERT_TRUE(queue.hand([] {}));  // two wait now: the queue is full
  std::atomic<bool> handed{false};
  std::thread third([&] {
    queue.hand([] {});
    handed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(handed.load()) << "a third waiting job was taken beyond the capacity";
  gate.open();
  third.join();
  EXPECT_TRUE(handed.load());
  queue.settle();
}

TEST(BackgroundQueue, WaitingForATicketWaitsForItAndEveryEarlierJobOnly) {
  BackgroundQueue queue(4, 16);
  Gate early, late;
  std::atomic<int> ended{0};
  const auto first = queue.hand([&] {
    early.pass();
    ++ended;
  });
  const auto second = queue.hand([&] { ++ended; });
  const auto third = queue.hand([&] {
    late.pass();
    ++ended;
  });
  ASSERT_TRUE(first && second && third);
  early.awaitArrivals(1);
  late.awaitArrivals(1);
  std::atomic<bool> secondSettled{false};
  std::thread waiter([&] {
    queue.waitFor(*second);
    secondSettled = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(secondSettled.load()) << "the first job, handed before, still runs";
  early.open();
  waiter.join();
  EXPECT_EQ(ended.load(), 2) << "the third job is not waited for";
  late.open();
  queue.settle();
  EXPECT_EQ(ended.load(), 3);
}

TEST(BackgroundQueue, EndingDropsTheJobsNotYetBegun) {
  std::atomic<int> ran{0};
  Gate gate;
  std::thread opener;
  {
    BackgroundQueue queue(1, 8);
    queue.hand([&] {
      gate.pass();
      ++ran;
    });
    gate.awaitArrivals(1);
    for (int i = 0; i < 5; ++i) queue.hand([&] { ++ran; });
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      gate.open();
    });
  }
  opener.join();
  EXPECT_EQ(ran.load(), 1);
}

}  // namespace

// Runs handed together start together, each on a thread of its own, and more
// runs than the queue holds still all run (the first ones are woken before
// the handing waits for room).
TEST(BackgroundQueue, HandEachRunsEveryCopyOnThreadsWokenTogether) {
  {
    BackgroundQueue queue(4, 16);
    Gate gate;
    std::atomic<int> ran{0};
    // All four must be running at once to pass the gate's count.
    ASSERT_EQ(queue.handEach(4,
                             [&] {
                               gate.pass();
                               ++ran;
                             }),
              4);
    gate.awaitArrivals(4);
    gate.open();
    queue.settle();
    EXPECT_EQ(ran.load(), 4);
  }
  BackgroundQueue small(2, 3);
  std::atomic<int> ran{0};
  EXPECT_EQ(small.handEach(40, [&] { ++ran; }), 40);
  small.settle();
  EXPECT_EQ(ran.load(), 40);
}
