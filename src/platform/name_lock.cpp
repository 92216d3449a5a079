#include "platform/name_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp932.h"
#include "platform/file_writer.h"

namespace kolven::platform {

namespace {

std::string lockPath(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  const std::string own = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  // The host finds a name without regard to case, so RUN and run are one set of files.
  return directory + ".kolven-" + upperCaseLetters(own) + ".lock";
}

}  // namespace

bool NameLock::take(const std::string& hostPath) {
  release();
  const std::string path = lockPath(hostPath);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int lockError = errno;
      ::close(fd);
      return lockError != EWOULDBLOCK;  // a file system without locks locks nothing
    }
    // The holder before removes the file as it lets go: a lock on a file no
    // longer under the name locks nothing, and is taken again.
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      signalSlot_ = removeOnEndingSignal(path_);
      return true;
    }
    ::close(fd);
  }
  return true;
}

void NameLock::release() {
  if (fd_ < 0) return;
  // Removed while still held, so that no one takes a lock on it meanwhile.
  ::unlink(path_.c_str());
  keepOnEndingSignal(signalSlot_);
  ::close(fd_);
  fd_ = -1;
  signalSlot_ = -1;
  path_.clear();
}

}  // namespace kolven::platform
