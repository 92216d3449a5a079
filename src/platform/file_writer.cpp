#include "platform/file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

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

// The hidden name of a temporary: in the file's own directory, so that the
// rename stays on one file system, and carrying this process's id, so that
// one left by a process that no longer runs can be told and removed.
std::string temporaryName(const std::string& directory) {
  static std::atomic<unsigned> counter{0};
  return directory + "/.kolven-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

// The id of the process a temporary's name carries, or 0 when the name is
// not one of a temporary.
pid_t temporaryOwner(std::string_view name) {
  constexpr std::string_view kStart = ".kolven-", kEnd = ".tmp";
  if (name.size() <= kStart.size() + kEnd.size() || name.substr(0, kStart.size()) != kStart ||
      name.substr(name.size() - kEnd.size()) != kEnd)
    return 0;
  name = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return 0;
  long long pid = 0;
  for (size_t k = 0; k < name.size(); ++k) {
    const char c = name[k];
    if (k == dash) continue;
    if (c < '0' || c > '9') return 0;
    if (k < dash) {
      pid = pid * 10 + (c - '0');
      if (pid > INT_MAX) return 0;
    }
  }
  return pid_t(pid);
}

// Removes, once per directory and process, the temporaries that processes
// no longer running left there (a run killed outright, or a power cut, where
// the system could not make them unnamed). Only regular files of this user
// are taken; a temporary of a process that runs is left alone.
void removeOrphanedTemporaries(const std::string& directory) {
  struct stat dirStat;
  if (::stat(directory.c_str(), &dirStat) != 0) return;
  static std::mutex mutex;
  static std::set<std::pair<dev_t, ino_t>> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert({dirStat.st_dev, dirStat.st_ino}).second) return;
  }
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = temporaryOwner(entry->d_name);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // runs, or cannot be told
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

std::atomic<bool> unnamedAllowed{true};

// A file with no name yet in the directory, which takes one only when linked
// in at the end: however the program ends before, nothing of it is left.
// -1 where the file system or the system cannot make one.
int openUnnamed(const std::string& directory) {
  if (!unnamedAllowed.load(std::memory_order_relaxed)) return -1;
  // Linked in through its descriptor's entry, which needs the process file system.
  static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
  if (!linkable) return -1;
  return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

int openNamedTemporary(const std::string& directory, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporaryName(directory);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives an unnamed file the name; false with errno EEXIST when it is taken.
bool linkUnnamed(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// True when the file at the path may be written by this process as an
// in-place rewrite would: a replaced file the user could not rewrite (read
// only, or another user's) is not replaced by a rename either.
bool rewritable(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  return errno == ENOENT;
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
// A closed pipe and the file-size limit would end the program in the middle
// of a write; ignored, they make that write fail, which the program reports.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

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

// Gives an unnamed file a hidden name beside its target, to be renamed from:
// a link cannot replace an entry, a rename can, in one step.
bool nameTemporary(FinishedFile& file) {
  const std::string directory = directoryOf(file.target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporaryName(directory);
    // Known to the signal handlers before it exists.
    const int slot = liveTemporaries().add(name);
    if (linkUnnamed(file.fd, name)) {
      file.temporary = std::move(name);
      file.liveSlot = slot;
      file.unnamed = false;
      return true;
    }
    const int linkError = errno;
    liveTemporaries().remove(slot);
    if (linkError != EEXIST) return false;
  }
  return false;
}

}  // namespace

void takeOverSignals() {
  liveTemporaries();  // made before any handler can run
  for (int signal : kWriteSignals) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
  for (int signal : kEndingSignals) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

int removeOnEndingSignal(const std::string& path) { return liveTemporaries().add(path); }
void keepOnEndingSignal(int slot) { liveTemporaries().remove(slot); }

void allowUnnamedFiles(bool allowed) { unnamedAllowed.store(allowed, std::memory_order_relaxed); }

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
    // A device such as a terminal or /dev/null, written straight; a FIFO or a
    // socket would have the program wait on a reader, and is refused.
    if (atName != AtName::ReplaceOrStream || !S_ISCHR(st.st_mode)) return false;
    file_.fd = ::open(file_.target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file_.fd < 0) return false;
    ::fcntl(file_.fd, F_SETFL, ::fcntl(file_.fd, F_GETFL) & ~O_NONBLOCK);
    failed_ = false;
    buffer_.reserve(kWriteBuffer + 1024);
    return true;
  }
  // What the user could not rewrite in place is not replaced either.
  if (existing && !rewritable(file_.target)) return false;

  const std::string directory = directoryOf(file_.target);
  removeOrphanedTemporaries(directory);
  file_.fd = openUnnamed(directory);
  if (file_.fd >= 0) {
    file_.unnamed = true;
  } else {
    file_.fd = openNamedTemporary(directory, file_.temporary);
    if (file_.fd < 0) {
      file_.temporary.clear();
      return false;
    }
    file_.liveSlot = liveTemporaries().add(file_.temporary);
  }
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
  if (file_.fd < 0 || file_.streamed() || behind_) return;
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
  if (file.streamed()) {
    const bool closed = ::close(file.fd) == 0;
    file.fd = -1;
    return closed;
  }
  const bool replace = file.atName != AtName::NeverReplace;
  // Durable before it takes the name: a crash then leaves the old file or the new one.
  bool written = ::fsync(file.fd) == 0;
  // Asked again as the name is taken: the old file may have changed meanwhile.
  if (written && replace && !rewritable(file.target)) written = false;
  if (written && file.unnamed && replace) written = nameTemporary(file);
  if (written && file.unnamed) {
    // Never replacing: the link itself fails on a taken name.
    const bool linked = linkUnnamed(file.fd, file.target);
    if (nameTaken) *nameTaken = !linked && errno == EEXIST;
    dropFinished(file);
    return linked;
  }
  if (::close(file.fd) != 0) written = false;
  file.fd = -1;
  if (written) {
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
    ::close(file.fd);  // an unnamed file goes with its descriptor
    file.fd = -1;
  }
  file.unnamed = false;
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
