#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace kolven {

namespace detail {
// Runs *task once on each of up to count threads of a pool kept for the
// program; returns how many took it. finishPoolJob waits until all returned.
int startPoolJob(int count, const std::function<void()>* task);
void finishPoolJob();
// finishPoolJob giving up after the time: false when the job has not ended by then.
bool poolJobFinishedWithin(std::chrono::milliseconds time);
}  // namespace detail

// The number of threads to use: requested, or every core for 0.
inline int workerCount(int requested) {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : int(cores);
}

// Lets an item that makes much pass what it has made so far to consume before
// it is done, so that it holds little: handOver() returns once consume(item,
// slot) has taken the slot's contents (the caller then clears or reuses them).
// When the run is stopped meanwhile it throws, and compute must let that pass.
class HandOver {
 public:
  explicit HandOver(std::function<void()> pass) : pass_(std::move(pass)) {}
  void operator()() const { pass_(); }

 private:
  std::function<void()> pass_;
};

namespace detail {
struct Abandoned {};  // thrown from handOver into a compute the run no longer waits for

// consume may return false when it wants no further item.
template <class Consume>
bool consumeItem(Consume& consume, int item, int slot) {
  if constexpr (std::is_same_v<std::invoke_result_t<Consume&, int, int>, bool>) {
    return consume(item, slot);
  } else {
    consume(item, slot);
    return true;
  }
}

template <class Compute>
void computeItem(Compute& compute, int item, int slot, const HandOver& handOver) {
  if constexpr (std::is_invocable_v<Compute&, int, int, const HandOver&>)
    compute(item, slot, handOver);
  else
    compute(item, slot);
}

// A run's job on the pool: started on up to threads workers, and on every way
// out of the run, exceptions included, stopped (stop tells the workers) and
// waited for.
template <class Stop>
class PoolJob {
 public:
  explicit PoolJob(Stop stop) : stop_(std::move(stop)) {}
  PoolJob(const PoolJob&) = delete;
  PoolJob& operator=(const PoolJob&) = delete;
  ~PoolJob() {
    if (!started_) return;
    stop_();
    finishPoolJob();
  }
  // How many workers took the task: none when no thread is to be had, and
  // then the calling thread does it all.
  int start(int threads, const std::function<void()>* task) {
    const int engaged = startPoolJob(threads, task);
    started_ = true;
    return engaged;
  }

 private:
  Stop stop_;
  bool started_ = false;
};
}  // namespace detail

// Runs items 0..itemCount-1: compute(item, slot) on worker threads, then
// consume(item, slot) on the calling thread strictly in item order. At most
// `window` items are computed ahead of the one being consumed, so a slot's
// buffer is reused once its item has been consumed. compute may also take a
// HandOver as third argument and call it when its slot holds enough: consume
// then runs for that part at once when the item is the one being consumed, or
// as soon as it becomes so. Only the calling thread touches the platform: it
// calls checkStop() while it waits, after each item and after each part handed
// over. When checkStop or consume throws (F10), the workers are stopped (a
// worker waiting in handOver at once) and waited for before the exception
// leaves. With one thread everything runs inline, in order, on the calling
// thread. A consume that returns false for an item (not for a part) ends the
// run there: the items after it are not consumed, and the workers are
// stopped and waited for before runInOrder returns.
template <class Compute, class Consume>
void runInOrder(int itemCount, int threads, int window, Compute&& compute, Consume&& consume) {
  threads = std::min(threads, itemCount);
  auto inline_ = [&] {
    for (int item = 0; item < itemCount; ++item) {
      const HandOver handOver([&] {
        consume(item, 0);
        platform::checkStop();
      });
      detail::computeItem(compute, item, 0, handOver);
      const bool more = detail::consumeItem(consume, item, 0);
      platform::checkStop();
      if (!more) return;
    }
  };
  if (threads <= 1) {
    inline_();
    return;
  }
  window = std::max(window, threads);

  // Wake-ups are targeted: a broadcast per item costs more than the item.
  enum SlotState : char { kComputing = 0, kPartReady = 1, kDone = 2 };
  struct Shared {
    std::mutex mutex;
    std::condition_variable slotFree, itemDone, partTaken;
    std::vector<char> state;
    int nextItem = 0;
    int consumed = 0;
    int idleWorkers = 0;
    int awaited = -1;  // the item the calling thread waits for
    bool stop = false;
    std::exception_ptr failure;
  } shared;
  shared.state.assign(size_t(window), kComputing);

  auto work = [&] {
    std::unique_lock lock(shared.mutex);
    for (;;) {
      while (!shared.stop && shared.nextItem < itemCount && shared.nextItem >= shared.consumed + window) {
        ++shared.idleWorkers;
        shared.slotFree.wait(lock);
        --shared.idleWorkers;
      }
      if (shared.stop || shared.nextItem >= itemCount) return;
      const int item = shared.nextItem++;
      const size_t slot = size_t(item % window);
      lock.unlock();
      // Whatever is thrown here goes to the calling thread, making the
      // handOver's callable too: memory can run out there.
      try {
        const HandOver handOver([&, item, slot] {
          std::unique_lock partLock(shared.mutex);
          shared.state[slot] = kPartReady;
          if (item == shared.awaited) shared.itemDone.notify_one();
          shared.partTaken.wait(partLock, [&] { return shared.stop || shared.state[slot] == kComputing; });
          if (shared.stop) throw detail::Abandoned{};
        });
        detail::computeItem(compute, item, int(slot), handOver);
      } catch (const detail::Abandoned&) {
        return;
      } catch (...) {
        lock.lock();
        if (!shared.failure) shared.failure = std::current_exception();
        shared.stop = true;
        shared.itemDone.notify_one();
        shared.slotFree.notify_all();
        shared.partTaken.notify_all();
        return;
      }
      lock.lock();
      shared.state[slot] = kDone;
      if (item == shared.awaited) shared.itemDone.notify_one();
    }
  };

  const std::function<void()> task = work;  // outlives the job below
  detail::PoolJob job([&shared] {
    {
      std::lock_guard lock(shared.mutex);
      shared.stop = true;
    }
    shared.slotFree.notify_all();
    shared.partTaken.notify_all();
  });
  if (job.start(threads, &task) == 0) {
    // No thread to be had: the calling thread does it all, in order.
    inline_();
    return;
  }

  for (int item = 0; item < itemCount; ++item) {
    const size_t slot = size_t(item % window);
    for (;;) {
      {
        std::unique_lock lock(shared.mutex);
        shared.awaited = item;
        while (shared.state[slot] == kComputing && !shared.failure) {
          if (shared.itemDone.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
            lock.unlock();
            platform::checkStop();
            lock.lock();
          }
        }
        shared.awaited = -1;
        if (shared.failure) std::rethrow_exception(shared.failure);
        if (shared.state[slot] == kDone) break;
      }
      // A part of the item: take it, let its worker go on.
      consume(item, int(slot));
      {
        std::lock_guard lock(shared.mutex);
        shared.state[slot] = kComputing;
      }
      shared.partTaken.notify_all();
      platform::checkStop();
    }
    if (!detail::consumeItem(consume, item, int(slot))) return;
    bool wake;
    {
      std::lock_guard lock(shared.mutex);
      shared.state[slot] = kComputing;
      ++shared.consumed;
      wake = shared.idleWorkers > 0;
    }
    if (wake) shared.slotFree.notify_one();
    platform::checkStop();
  }
}

// Work that a parallel part takes up on its workers beside its own, once its
// own items have all begun: items 0..count-1 of run, touching nothing the
// part's own items touch. A large grid's frame projects its grid beside the
// sweep of the horizon, whose last items leave workers idle.
struct WorkBeside {
  int count = 0;
  std::function<void(int item)> run;

  // Runs it on its own, where there is nothing to run it beside: on up to
  // threads workers, a single item on the calling thread alone.
  void runAlone(int threads) const;
};

// Runs compute(item, worker) for items 0..itemCount-1 on up to threads
// workers (numbered from 0) in no set order, and returns once all are done:
// for work whose results need no consuming in order, without waking the
// calling thread for each item. The calling thread calls checkStop() every
// 10 ms while it waits; when that or compute throws, the workers take no
// further item and are waited for before the exception leaves. With one
// thread everything runs inline on the calling thread.
template <class Compute>
void runEach(int itemCount, int threads, Compute&& compute) {
  threads = std::min(threads, itemCount);
  auto inline_ = [&] {
    for (int item = 0; item < itemCount; ++item) {
      compute(item, 0);
      platform::checkStop();
    }
  };
  if (threads <= 1) {
    inline_();
    return;
  }
  std::atomic<int> next{0}, workers{0};
  std::atomic<bool> stop{false};
  std::mutex failureMutex;
  std::exception_ptr failure;
  const std::function<void()> task = [&] {
    const int worker = workers.fetch_add(1);
    while (!stop.load(std::memory_order_relaxed)) {
      const int item = next.fetch_add(1, std::memory_order_relaxed);
      if (item >= itemCount) return;
      try {
        compute(item, worker);
      } catch (...) {
        std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        return;
      }
    }
  };
  detail::PoolJob job([&stop] { stop = true; });
  if (job.start(threads, &task) == 0) {
    // No thread to be had: the calling thread does it all.
    inline_();
    return;
  }
  while (!detail::poolJobFinishedWithin(std::chrono::milliseconds(10))) platform::checkStop();
  if (failure) std::rethrow_exception(failure);
}

inline void WorkBeside::runAlone(int threads) const {
  if (count <= 1)
    for (int item = 0; item < count; ++item) run(item);
  else
    runEach(count, threads, [this](int item, int) { run(item); });
}

}  // namespace kolven
