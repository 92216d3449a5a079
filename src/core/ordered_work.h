#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace kolven {

namespace detail {
// Runs *task once on each of up to count threads of a pool kept for the
// program; returns how many took it. finishPoolJob waits until all returned.
int startPoolJob(int count, const std::function<void()>* task);
void finishPoolJob();
}  // namespace detail

// The number of threads to use: requested, or every core for 0.
inline int workerCount(int requested) {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : int(cores);
}

// Runs items 0..itemCount-1: compute(item, slot) on worker threads, then
// consume(item, slot) on the calling thread strictly in item order. At most
// `window` items are computed ahead of the one being consumed, so a slot's
// buffer is reused once its item has been consumed. Only the calling thread
// touches the platform: it calls keepAlive() while it waits and after each
// item. When keepAlive or consume throws (F10), the workers are stopped and
// waited for before the exception leaves. With one thread everything runs inline,
// in order, on the calling thread.
template <class Compute, class Consume>
void runInOrder(int itemCount, int threads, int window, Compute&& compute, Consume&& consume) {
  threads = std::min(threads, itemCount);
  if (threads <= 1) {
    for (int item = 0; item < itemCount; ++item) {
      compute(item, 0);
      consume(item, 0);
      platform::keepAlive();
    }
    return;
  }
  window = std::max(window, threads);

  // Wake-ups are targeted: a broadcast per item costs more than the item.
  struct Shared {
    std::mutex mutex;
    std::condition_variable slotFree, itemDone;
    std::vector<char> done;
    int nextItem = 0;
    int consumed = 0;
    int idleWorkers = 0;
    int awaited = -1;  // the item the calling thread waits for
    bool stop = false;
    std::exception_ptr failure;
  } shared;
  shared.done.assign(size_t(window), 0);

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
      lock.unlock();
      try {
        compute(item, item % window);
      } catch (...) {
        lock.lock();
        if (!shared.failure) shared.failure = std::current_exception();
        shared.stop = true;
        shared.itemDone.notify_one();
        shared.slotFree.notify_all();
        return;
      }
      lock.lock();
      shared.done[size_t(item % window)] = 1;
      if (item == shared.awaited) shared.itemDone.notify_one();
    }
  };

  const std::function<void()> task = work;  // outlives the crew below
  // Stops the workers and waits for them on every way out, exceptions included.
  struct Crew {
    Shared& shared;
    bool started = false;
    ~Crew() {
      if (!started) return;
      {
        std::lock_guard lock(shared.mutex);
        shared.stop = true;
      }
      shared.slotFree.notify_all();
      detail::finishPoolJob();
    }
  } crew{shared};
  const int engaged = detail::startPoolJob(threads, &task);
  crew.started = true;
  if (engaged == 0) {
    // No thread to be had: the calling thread does it all, in order.
    for (int item = 0; item < itemCount; ++item) {
      compute(item, 0);
      consume(item, 0);
      platform::keepAlive();
    }
    return;
  }

  for (int item = 0; item < itemCount; ++item) {
    const size_t slot = size_t(item % window);
    {
      std::unique_lock lock(shared.mutex);
      shared.awaited = item;
      while (!shared.done[slot] && !shared.failure) {
        if (shared.itemDone.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
          lock.unlock();
          platform::keepAlive();
          lock.lock();
        }
      }
      shared.awaited = -1;
      if (shared.failure) std::rethrow_exception(shared.failure);
    }
    consume(item, int(slot));
    bool wake;
    {
      std::lock_guard lock(shared.mutex);
      shared.done[slot] = 0;
      ++shared.consumed;
      wake = shared.idleWorkers > 0;
    }
    if (wake) shared.slotFree.notify_one();
    platform::keepAlive();
  }
}

}  // namespace kolven
