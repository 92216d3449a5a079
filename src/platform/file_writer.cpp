#include "platform/file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/write_behind.h"

namespace kolven::platform {

namespace {

constexpr size_t kWriteBuffer = 64 * 1024;
// The parts a file written on the platform's thread is handed over in.
constexpr size_t kBehindPart = 1024 * 1024;

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name in the file's own directory, so that the rename stays on one file
// system; hidden, and unique to this process and this writer.
int openTemporary(const std::string& directory, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory + "/.kolven-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The temporary files being written, so that a signal that ends the program
// (Ctrl-C, a kill, a closed terminal) can take them away first. The handler
// reads only slots marked in use, and a slot's name is written before it is.
class LiveTemporaries {
 public:
  static constexpr int kSlots = 32;

  int add(const std::string& path) {
    if (path.size() >= sizeof(Slot::path)) return -1;
    for (int k = 0; k < kSlots; ++k) {
      bool expected = false;
      if (!slots_[k].claimed.compare_exchange_strong(expected, true)) continue;
      path.copy(slots_[k].path, path.size());
      slots_[k].path[path.size()] = '\0';
      slots_[k].inUse.store(true, std::memory_order_release);
      return k;
    }
    return -1;  // more files at once than slots: that one is not taken away
  }
  void remove(int slot) {
    if (slot < 0) return;
    slots_[slot].inUse.store(false, std::memory_order_release);
    slots_[slot].claimed.store(false, std::memory_order_release);
  }
  // Async-signal-safe: atomics and unlink only.
  void unlinkAll() {
    for (Slot& s : slots_)
      if (s.inUse.load(std::memory_order_acquire)) ::unlink(s.path);
  }

 private:
  struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> inUse{false};
    char path[PATH_MAX];
  };
  Slot slots_[kSlots];
};

LiveTemporaries& liveTemporaries() {
  static LiveTemporaries live;
  return live;
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void removeTemporariesAndEnd(int signal) {
  liveTemporaries().unlinkAll();
  // Then end as the signal would have ended the program.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// A replaced file's pages are freed when its last reference goes, which for a
// large file costs as much as writing a good part of the new one. Holding it
// open across the rename and closing it on a thread of its own keeps that off
// the program's way.
int holdOpen(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

void letGoElsewhere(int fd) {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

// Moves the finished file to the name without replacing an entry there;
// false with errno EEXIST when the name is taken.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a link fails on a taken name as well.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

void removeTemporaryFilesOnSignals() {
  liveTemporaries();  // made before any handler can run
  for (int signal : kEndingSignals) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

FileWriter::FileWriter() = default;
FileWriter::~FileWriter() { discard(); }

bool FileWriter::create(std::string_view name) {
  // A name with a control character names no file: refused as an empty path is.
  return createHost(holdsControlCharacter(name) ? std::string() : hostPathToCreate(name), AtName::ReplaceFile);
}

bool FileWriter::createHost(const std::string& path, AtName atName) {
  discard();
  failed_ = true;
  nameTaken_ = false;
  file_.atName = atName;
  file_.target = path;
  buffer_.clear();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (path == "-" && atName == AtName::ReplaceOrStream) {
    // A descriptor of its own, so that committing closes it and not the output.
    file_.fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (file_.fd < 0) return false;
    failed_ = false;
    return true;
  }

  struct stat st;
  bool existing = ::lstat(path.c_str(), &st) == 0;
  if (!existing && errno != ENOENT) return false;
  if (existing && atName == AtName::NeverReplace) {
    nameTaken_ = true;
    return false;
  }
  if (existing && S_ISLNK(st.st_mode)) {
    // A link names the file it leads to: that file is the one replaced.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    file_.target = resolved;
    std::free(resolved);
    if (::lstat(file_.target.c_str(), &st) != 0) return false;
  }
  if (existing && !S_ISREG(st.st_mode)) {
    if (atName != AtName::ReplaceOrStream || S_ISDIR(st.st_mode)) return false;
    file_.fd = ::open(file_.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (file_.fd < 0) return false;
    failed_ = false;
    buffer_.reserve(kWriteBuffer + 1024);
    return true;
  }

  file_.fd = openTemporary(directoryOf(file_.target), file_.temporary);
  if (file_.fd < 0) {
    file_.temporary.clear();
    return false;
  }
  file_.liveSlot = liveTemporaries().add(file_.temporary);
  // The replaced file's permissions carry over, as when it was rewritten in place.
  if (existing) ::fchmod(file_.fd, st.st_mode & 07777);
  failed_ = false;
  buffer_.reserve(kWriteBuffer + 1024);
  return true;
}

void FileWriter::writeLine(std::string_view bytes) {
  writeBytes(bytes);
  writeBytes("\r\n");
}

void FileWriter::writeOnOwnThread() {
  if (file_.fd < 0 || file_.temporary.empty() || behind_) return;
  try {
    behind_ = std::make_unique<WriteBehind>(file_.fd);
  } catch (const std::bad_alloc&) {
    // Written here, then, as any other file.
  }
}

void FileWriter::writeBytes(std::string_view bytes) {
  if (file_.fd < 0) {
    failed_ = true;
    return;
  }
  buffer_.append(bytes);
  if (behind_) {
    if (buffer_.size() >= kBehindPart) behind_->hand(buffer_);
  } else if (buffer_.size() >= kWriteBuffer) {
    flush();
  }
}

bool FileWriter::append(const void* data, size_t size) {
  writeBytes(std::string_view(static_cast<const char*>(data), size));
  return !failed();
}

bool FileWriter::failed() const { return failed_ || (behind_ && behind_->failed()); }

void FileWriter::flush() {
  if (behind_) {
    // Every part handed is written before the file goes on to its name.
    behind_->hand(buffer_);
    if (!behind_->settle()) failed_ = true;
    behind_.reset();
  }
  if (file_.fd < 0 || buffer_.empty()) return;
  if (!failed_ && !writeAllBytes(file_.fd, buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
}

bool commitFinished(FinishedFile& file, bool* nameTaken) {
  if (nameTaken) *nameTaken = false;
  if (file.fd < 0) return false;
  bool written = true;
  // Durable before it takes the name: a crash then leaves the old file or the new one.
  if (!file.temporary.empty() && ::fsync(file.fd) != 0) written = false;
  if (::close(file.fd) != 0) written = false;
  file.fd = -1;
  if (file.temporary.empty()) return written;
  if (written) {
    const bool replace = file.atName != AtName::NeverReplace;
    const int oldFile = replace ? holdOpen(file.target) : -1;
    const bool moved = replace ? ::rename(file.temporary.c_str(), file.target.c_str()) == 0
                               : renameWithoutReplacing(file.temporary, file.target);
    const int renameError = errno;
    if (oldFile >= 0) letGoElsewhere(oldFile);
    if (moved) {
      liveTemporaries().remove(file.liveSlot);
      file.liveSlot = -1;
      file.temporary.clear();
      return true;
    }
    if (nameTaken) *nameTaken = renameError == EEXIST && !replace;
  }
  dropFinished(file);
  return false;
}

void dropFinished(FinishedFile& file) {
  if (file.fd >= 0) {
    ::close(file.fd);
    file.fd = -1;
  }
  if (!file.temporary.empty()) {
    ::unlink(file.temporary.c_str());
    liveTemporaries().remove(file.liveSlot);
    file.liveSlot = -1;
    file.temporary.clear();
  }
}

FinishedFile FileWriter::release() {
  FinishedFile file = std::move(file_);
  // The target stays for path(); the rest is the finished file's now.
  file_ = FinishedFile{};
  file_.target = file.target;
  return file;
}

std::optional<FinishedFile> FileWriter::finish() {
  flush();
  if (file_.fd < 0 || failed_) {
    discard();
    failed_ = true;
    return std::nullopt;
  }
  return release();
}

bool FileWriter::commit() {
  if (file_.fd < 0) return !failed_;
  std::optional<FinishedFile> file = finish();
  if (file && commitFinished(*file, &nameTaken_)) return true;
  failed_ = true;
  return false;
}

void FileWriter::discard() {
  behind_.reset();  // nothing of it is written any more, and the descriptor is free again
  buffer_.clear();
  FinishedFile file = release();
  dropFinished(file);
}

}  // namespace kolven::platform
