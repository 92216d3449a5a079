#include "platform/write_behind.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/background_queue.h"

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
  JobTicket last = 0;                  // the last part handed; none yet: 0
};

namespace {

// Parts waiting to be written, of all files together: with the one being
// written and the one being filled, the memory a large file holds.
constexpr size_t kPartsWaiting = 4;

void writePart(WriteBehindState& file, const std::string& bytes) {
  if (file.failed.load(std::memory_order_relaxed) || file.abandoned.load(std::memory_order_relaxed)) return;
  if (!writeAllBytes(file.fd, bytes.data(), bytes.size())) file.failed.store(true, std::memory_order_relaxed);
}

// The one thread that writes the parts, in the order handed.
BackgroundQueue& partWriter() {
  static BackgroundQueue writer(1, kPartsWaiting);
  return writer;
}

// The room of parts written, for the next ones: a part is megabytes, and
// fresh room costs its pages again.
class SpentRoom {
 public:
  void keep(std::string&& bytes) {
    bytes.clear();
    std::lock_guard lock(mutex_);
    if (spent_.size() <= kPartsWaiting) spent_.push_back(std::move(bytes));
  }
  std::string take() {
    std::lock_guard lock(mutex_);
    if (spent_.empty()) return {};
    std::string bytes = std::move(spent_.back());
    spent_.pop_back();
    return bytes;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> spent_;
};

SpentRoom& spentRoom() {
  static SpentRoom room;
  return room;
}

}  // namespace

WriteBehind::WriteBehind(int fd) : state_(std::make_shared<WriteBehindState>()) { state_->fd = fd; }

WriteBehind::~WriteBehind() {
  state_->abandoned.store(true, std::memory_order_relaxed);
  if (state_->last > 0) partWriter().waitFor(state_->last);
}

void WriteBehind::hand(std::string& bytes) {
  if (bytes.empty()) return;
  auto part = std::make_shared<std::string>(std::move(bytes));
  bytes = spentRoom().take();
  const auto ticket = partWriter().hand([file = state_, part] {
    writePart(*file, *part);
    spentRoom().keep(std::move(*part));
  });
  if (ticket) {
    state_->last = *ticket;
    return;
  }
  // No thread to be had: written here and now, in order all the same.
  writePart(*state_, *part);
}

bool WriteBehind::failed() const { return state_->failed.load(std::memory_order_relaxed); }

bool WriteBehind::settle() {
  if (state_->last > 0) partWriter().waitFor(state_->last);
  return !failed();
}

}  // namespace kolven::platform
