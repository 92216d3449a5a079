/*
 * Runs jobs on a limited set of threads, with one mutex guarding all the changing state. hand and
 * handEach add jobs through queue, and each thread takes them from the front in serve. work_ wakes
 * the threads, room_ those waiting to hand a job over, and ended_ those waiting for tickets.
 */
#include "platform/background_queue.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace kolven::platform {

// A capacity of 0 would leave queue waiting for room for ever.
BackgroundQueue::BackgroundQueue(int threads, size_t capacity)
    : maxThreads_(std::max(1, threads)), capacity_(std::max<size_t>(1, capacity)) {}

BackgroundQueue::~BackgroundQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  work_.notify_all();
  room_.notify_all();
  ended_.notify_all();
  // Joined with the mutex released, because serve needs it to see stopping_ and return.
  for (std::thread& t : threads_) t.join();
}

std::optional<JobTicket> BackgroundQueue::hand(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  const std::optional<JobTicket> ticket = queue(lock, std::move(job));
  lock.unlock();
  if (ticket) work_.notify_one();
  return ticket;
}

int BackgroundQueue::handEach(int count, const std::function<void()>& job) {
  std::unique_lock lock(mutex_);
  int queued = 0;
  while (queued < count) {
    // The runs queued so far are not yet told of: they must be before the
    // queue waits for room, which only their beginning makes.
    if (queued > 0 && waiting_.size() >= capacity_) work_.notify_all();
    if (!queue(lock, job)) break;
    ++queued;
  }
  // With fewer runs than idle threads, only as many threads are woken as there are runs.
  const bool everyone = queued >= idle_;
  lock.unlock();
  if (everyone)
    work_.notify_all();
  else
    for (int k = 0; k < queued; ++k) work_.notify_one();
  return queued;
}

std::optional<JobTicket> BackgroundQueue::queue(std::unique_lock<std::mutex>& lock, std::function<void()> job) {
  room_.wait(lock, [&] { return stopping_ || waiting_.size() < capacity_; });
  if (stopping_) return std::nullopt;
  // A thread already told of a job counts as idle until it wakes, so waiting jobs are set against
  // idle_: with 2 idle and 2 waiting, a third job starts a thread.
  if (idle_ <= int(waiting_.size()) && int(threads_.size()) < maxThreads_) {
    try {
      // The new thread blocks on the mutex held here until the job is in the queue.
      threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      // As many threads as the system gives; with none the caller does the job.
      if (threads_.empty()) return std::nullopt;
    }
  }
  const JobTicket ticket = next_++;
  waiting_.push_back({ticket, std::move(job)});
  return ticket;
}

JobTicket BackgroundQueue::oldestOpen() const {
  JobTicket oldest = next_;
  // Tickets can end out of order: with 3 and 5 running, the oldest open is 3 even if 4 has ended.
  if (!running_.empty()) oldest = *running_.begin();
  if (!waiting_.empty()) oldest = std::min(oldest, waiting_.front().ticket);
  return oldest;
}

void BackgroundQueue::waitFor(JobTicket ticket) {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [&] { return stopping_ || oldestOpen() > ticket; });
}

bool BackgroundQueue::waitFor(JobTicket ticket, std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, time, [&] { return stopping_ || oldestOpen() > ticket; });
}

void BackgroundQueue::settle() {
  std::unique_lock lock(mutex_);
  // Fixed before the wait, so jobs handed later do not prolong it. With none handed yet it is 0,
  // and the wait ends at once.
  const JobTicket last = next_ - 1;
  ended_.wait(lock, [&] { return stopping_ || oldestOpen() > last; });
}

bool BackgroundQueue::settle(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  const JobTicket last = next_ - 1;
  return ended_.wait_for(lock, time, [&] { return stopping_ || oldestOpen() > last; });
}

void BackgroundQueue::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    --idle_;
    if (stopping_) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    // Done under the same lock as the removal from waiting_, so oldestOpen never misses the job.
    running_.insert(job.ticket);
    lock.unlock();
    room_.notify_one();
    // Runs unlocked, so others can hand over or take jobs meanwhile. A job must not throw: an
    // exception leaving the thread ends the program.
    job.run();
    job.run = nullptr;  // what the job holds goes before it counts as ended
    lock.lock();
    running_.erase(job.ticket);
    ended_.notify_all();
  }
}

}  // namespace kolven::platform
