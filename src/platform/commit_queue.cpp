#include "platform/commit_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace kolven::platform {

// The one thread that commits queued files, started when the first file is
// handed and stopped when the program ends (every queue has waited for its
// files by then, so it stops idle).
class Committer {
 public:
  ~Committer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void hand(CommitQueue& queue, FinishedFile file) {
    std::unique_lock lock(mutex_);
    ++queue.handed_;
    if (!startThread()) {
      // No thread to be had (memory is short): the file is committed here,
      // after the ones before it, which were committed here as well.
      lock.unlock();
      settle(queue, file);
      return;
    }
    jobs_.push_back({&queue, std::move(file)});
    lock.unlock();
    work_.notify_one();
  }

  CommitState state(const CommitQueue& queue) {
    std::lock_guard lock(mutex_);
    return queue.state_;
  }

  CommitState finish(const CommitQueue& queue) {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [&] { return queue.settled_ == queue.handed_; });
    return queue.state_;
  }

  void setBeforeEachCommit(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mutex_);
    beforeEachCommit_ = std::move(hook);
  }

 private:
  struct Job {
    CommitQueue* queue;
    FinishedFile file;
  };

  bool startThread() {
    if (thread_.joinable()) return true;
    try {
      thread_ = std::thread([this] { serve(); });
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      settle(*job.queue, job.file);
      lock.lock();
    }
  }

  // Commits the file unless one before it in its queue failed; then it is
  // dropped, as if the files had stopped at the failed one.
  void settle(CommitQueue& queue, FinishedFile& file) {
    std::function<void(const std::string&)> hook;
    bool earlierFailed;
    {
      std::lock_guard lock(mutex_);
      earlierFailed = queue.state_.failed;
      hook = beforeEachCommit_;
    }
    bool committed = false;
    if (earlierFailed) {
      dropFinished(file);
    } else {
      if (hook) hook(file.target);
      committed = commitFinished(file);
    }
    {
      std::lock_guard lock(mutex_);
      ++queue.settled_;
      if (committed)
        ++queue.state_.committed;
      else
        queue.state_.failed = true;
    }
    settled_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable work_, settled_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::function<void(const std::string&)> beforeEachCommit_;
  std::thread thread_;
};

namespace {

Committer& committer() {
  static Committer one;
  return one;
}

}  // namespace

CommitQueue::~CommitQueue() {
  if (handed_ > 0) finish();
}

bool CommitQueue::hand(FileWriter& writer) {
  std::optional<FinishedFile> file = writer.finish();
  if (!file) return false;
  committer().hand(*this, std::move(*file));
  return true;
}

CommitState CommitQueue::state() const { return committer().state(*this); }

CommitState CommitQueue::finish() { return committer().finish(*this); }

void setBeforeEachCommit(std::function<void(const std::string& target)> hook) {
  committer().setBeforeEachCommit(std::move(hook));
}

}  // namespace kolven::platform
