#include "core/ordered_work.h"

#include <system_error>

namespace kolven::detail {
namespace {

// Threads started once and kept for the program: starting a dozen threads
// costs more than a small hidden-line map.
class WorkerPool {
 public:
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int start(int count, const std::function<void()>* task) {
    std::lock_guard lock(mutex_);
    try {
      while (int(threads_.size()) < count) threads_.emplace_back([this] { loop(); });
    } catch (const std::system_error&) {
      count = int(threads_.size());  // as many as the system gives
    }
    task_ = task;
    unclaimed_ = count;
    running_ = count;
    wake_.notify_all();
    return count;
  }

  void finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return running_ == 0; });
    task_ = nullptr;
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || unclaimed_ > 0; });
      if (quit_) return;
      --unclaimed_;
      const std::function<void()>* task = task_;
      lock.unlock();
      (*task)();
      lock.lock();
      if (--running_ == 0) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<std::thread> threads_;
  const std::function<void()>* task_ = nullptr;
  int unclaimed_ = 0, running_ = 0;
  bool quit_ = false;
};

WorkerPool& pool() {
  static WorkerPool instance;
  return instance;
}

}  // namespace

int startPoolJob(int count, const std::function<void()>* task) { return pool().start(count, task); }
void finishPoolJob() { pool().finish(); }

}  // namespace kolven::detail
