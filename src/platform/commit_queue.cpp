#include "platform/commit_queue.h"

#include <memory>
#include <mutex>
#include <utility>

namespace kolven::platform {

namespace {

// Finished files of every queue wait here for the one committing thread.
// Each is a name and an open descriptor, so the bound on them is loose.
constexpr size_t kFilesWaiting = 64;

BackgroundQueue& committer() {
  static BackgroundQueue one(1, kFilesWaiting);
  return one;
}

std::mutex hookMutex;
std::function<void(const std::string&)> beforeEachCommit;

std::function<void(const std::string&)> commitHook() {
  std::lock_guard lock(hookMutex);
  return beforeEachCommit;
}

}  // namespace

CommitQueue::~CommitQueue() {
  if (last_ > 0) finish();
}

// Commits the file unless one before it in its queue failed; then it is
// dropped, as if the files had stopped at the failed one.
void CommitQueue::settle(FinishedFile& file) {
  if (failed_.load()) {
    dropFinished(file);
    return;
  }
  if (const auto hook = commitHook()) hook(file.target);
  if (commitFinished(file))
    ++committed_;
  else
    failed_.store(true);
}

bool CommitQueue::hand(FileWriter& writer) {
  std::optional<FinishedFile> finished = writer.finish();
  if (!finished) return false;
  // Shared, so that the file stays with the caller when no thread takes it.
  auto file = std::make_shared<FinishedFile>(std::move(*finished));
  if (const auto ticket = committer().hand([this, file] { settle(*file); }))
    last_ = *ticket;
  else
    settle(*file);  // no thread to be had (memory is short): committed here, in order all the same
  return true;
}

void CommitQueue::handMaking(std::function<std::optional<FinishedFile>()> made) {
  auto job = [this, made = std::make_shared<std::function<std::optional<FinishedFile>()>>(std::move(made))] {
    if (failed_.load()) return;
    std::optional<FinishedFile> file;
    try {
      file = (*made)();
    } catch (...) {
      std::lock_guard lock(failureMutex_);
      failure_ = std::current_exception();
    }
    if (file)
      settle(*file);
    else
      failed_.store(true);
  };
  if (const auto ticket = committer().hand(job))
    last_ = *ticket;
  else
    job();
}

bool CommitQueue::finishedWithin(std::chrono::milliseconds time) {
  return last_ == 0 || committer().waitFor(last_, time);
}

std::exception_ptr CommitQueue::failure() const {
  std::lock_guard lock(failureMutex_);
  return failure_;
}

CommitState CommitQueue::state() const { return {committed_.load(), failed_.load()}; }

CommitState CommitQueue::finish() {
  if (last_ > 0) committer().waitFor(last_);
  return state();
}

void setBeforeEachCommit(std::function<void(const std::string& target)> hook) {
  std::lock_guard lock(hookMutex);
  beforeEachCommit = std::move(hook);
}

}  // namespace kolven::platform
