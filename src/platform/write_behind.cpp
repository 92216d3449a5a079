#include "platform/write_behind.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kolven::platform {

bool writeAllBytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// What one file's writes have come to; shared with the writing thread.
struct WriteBehindState {
  int fd = -1;
  std::atomic<bool> failed{false};     // a part could not be written
  std::atomic<bool> abandoned{false};  // parts not yet begun need not be
  size_t pending = 0;                  // parts handed and not done, under the writing thread's lock
};

namespace {

// Parts waiting or being written, of all files together.
constexpr size_t kPartsInFlight = 4;

void writePart(WriteBehindState& file, const std::string& bytes) {
  if (file.failed.load(std::memory_order_relaxed) || file.abandoned.load(std::memory_order_relaxed)) return;
  if (!writeAllBytes(file.fd, bytes.data(), bytes.size())) file.failed.store(true, std::memory_order_relaxed);
}

// The one thread that writes the parts, started when the first is handed and
// stopped when the program ends.
class PartWriter {
 public:
  ~PartWriter() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void hand(const std::shared_ptr<WriteBehindState>& file, std::string& bytes) {
    std::unique_lock lock(mutex_);
    if (!startThread()) {
      // No thread to be had: written here and now, in order all the same.
      lock.unlock();
      writePart(*file, bytes);
      bytes.clear();
      return;
    }
    room_.wait(lock, [&] { return queue_.size() < kPartsInFlight; });
    queue_.push_back({file, std::move(bytes)});
    ++file->pending;
    bytes = std::string();
    if (!spent_.empty()) {
      bytes = std::move(spent_.back());
      spent_.pop_back();
    }
    work_.notify_one();
  }

  void waitFor(WriteBehindState& file) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return file.pending == 0; });
  }

 private:
  struct Part {
    std::shared_ptr<WriteBehindState> file;
    std::string bytes;
  };

  // Under the lock.
  bool startThread() {
    if (thread_.joinable()) return true;
    if (noThread_) return false;
    try {
      thread_ = std::thread([this] { loop(); });
      return true;
    } catch (const std::system_error&) {
      noThread_ = true;
      return false;
    }
  }

  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      if (queue_.empty()) return;
      Part part = std::move(queue_.front());
      queue_.pop_front();
      room_.notify_one();
      lock.unlock();
      writePart(*part.file, part.bytes);
      part.bytes.clear();
      lock.lock();
      if (spent_.size() <= kPartsInFlight) spent_.push_back(std::move(part.bytes));
      --part.file->pending;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, room_, done_;
  std::deque<Part> queue_;
  std::vector<std::string> spent_;  // the room of written parts, for the next ones
  std::thread thread_;
  bool quit_ = false;
  bool noThread_ = false;
};

PartWriter& partWriter() {
  static PartWriter writer;
  return writer;
}

}  // namespace

WriteBehind::WriteBehind(int fd) : state_(std::make_shared<WriteBehindState>()) { state_->fd = fd; }

WriteBehind::~WriteBehind() {
  state_->abandoned.store(true, std::memory_order_relaxed);
  partWriter().waitFor(*state_);
}

void WriteBehind::hand(std::string& bytes) {
  if (bytes.empty()) return;
  partWriter().hand(state_, bytes);
}

bool WriteBehind::failed() const { return state_->failed.load(std::memory_order_relaxed); }

bool WriteBehind::settle() {
  partWriter().waitFor(*state_);
  return !failed();
}

}  // namespace kolven::platform
