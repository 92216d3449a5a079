#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

// Work done beside the program's own thread: the figures' workers, the writing
// of large files and the commits of finished ones each hand their jobs to a
// queue of this kind.
namespace kolven::platform {

// A job's place in its queue: jobs are numbered from 1 in the order handed.
using JobTicket = uint64_t;

// Jobs run on threads of the queue's own, started when a job finds none idle
// (up to the queue's count) and kept until the queue ends. With one thread the
// jobs run one after another in the order handed.
//
// What it holds in memory: the jobs waiting to begin, at most `capacity` of
// them; handing one more waits until one has begun. That bound is what keeps
// whoever hands work from getting further ahead than a few jobs (a few parts
// of a large file, for instance), however much work there is.
//
// Ending the queue stops it: jobs not yet begun are dropped, those running
// finish, the threads are joined.
class BackgroundQueue {
 public:
  BackgroundQueue(int threads, size_t capacity);
  ~BackgroundQueue();
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;

  // Queues the job; nothing when no thread runs and none can be started (the
  // system gives no more): then nothing is queued and the caller runs the job.
  std::optional<JobTicket> hand(std::function<void()> job);
  // Queues count runs of the job at once, waking the threads together: one
  // by one, the last would start a good while after the first. Returns how
  // many were queued (fewer when the system gives no more threads).
  int handEach(int count, const std::function<void()>& job);
  // Returns once the job of the ticket and every job handed before it ended.
  void waitFor(JobTicket ticket);
  // The same, giving up after the time: false when the jobs have not ended by then.
  bool waitFor(JobTicket ticket, std::chrono::milliseconds time);
  // Returns once every job handed so far ended.
  void settle();
  // The same, giving up after the time: false when they have not ended by then.
  bool settle(std::chrono::milliseconds time);

 private:
  struct Job {
    JobTicket ticket;
    std::function<void()> run;
  };
  void serve();
  // Queues the job with the lock held (waiting for room): nothing when no
  // thread runs and none can be started.
  std::optional<JobTicket> queue(std::unique_lock<std::mutex>& lock, std::function<void()> job);
  // The oldest ticket not yet ended, or the next to be handed when none is.
  JobTicket oldestOpen() const;

  const int maxThreads_;
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable work_, room_, ended_;
  std::deque<Job> waiting_;
  std::set<JobTicket> running_;
  std::vector<std::thread> threads_;
  JobTicket next_ = 1;
  int idle_ = 0;
  bool stopping_ = false;
};

}  // namespace kolven::platform
