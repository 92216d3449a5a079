#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/background_queue.h"

#include "platform/file_writer.h"

// A run's files are made durable and put under their names on one thread of
// the platform, in the order they were finished, while the run goes on with
// its next figure.
namespace kolven::platform {

// How far the files handed to a queue have come.
struct CommitState {
  size_t committed = 0;  // the first files handed, each under its name now
  bool failed = false;   // the next one could not be committed; none after it takes its name
};

class CommitQueue {
 public:
  CommitQueue() = default;
  // Waits for every file handed.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Takes the writer's file, written whole, for committing after the ones
  // handed before it; the writer is left closed. False when something could
  // not be written: that file is dropped at once and nothing is queued.
  bool hand(FileWriter& writer);
  // Takes a file still being made elsewhere (a picture drawn beside the
  // run), for committing after the ones handed before it: made() waits for
  // it and gives it finished, or nothing when it could not be written; what
  // made() throws stops the commits as a failed one does and is kept as
  // failure(). Not called once one before it failed: the maker then drops
  // what it made.
  void handMaking(std::function<std::optional<FinishedFile>()> made);
  // Where the commits stand now.
  CommitState state() const;
  // Once every file handed has been committed or dropped.
  CommitState finish();
  // Whether every file handed has been committed or dropped, waiting at most the time.
  bool finishedWithin(std::chrono::milliseconds time);
  // What a file's making threw when that stopped the commits; null otherwise.
  std::exception_ptr failure() const;

 private:
  void settle(FinishedFile& file);

  // The last file handed, on the committing thread's queue; none yet: 0.
  JobTicket last_ = 0;
  // Written on the committing thread, read by the run's.
  std::atomic<size_t> committed_{0};
  std::atomic<bool> failed_{false};
  mutable std::mutex failureMutex_;
  std::exception_ptr failure_;
};

// For tests: called on the committing thread before each file of a queue is
// committed, with the host path it goes to. An empty function ends that.
void setBeforeEachCommit(std::function<void(const std::string& target)> hook);

}  // namespace kolven::platform
