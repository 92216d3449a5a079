#pragma once
#include <string>

// One run at a time on a set of files: two runs on the same base name in one
// directory would otherwise leave a mix of both runs' files.
namespace kolven::platform {

// A lock beside the files, on a hidden file named after their base name
// (".kolven-RUN.lock" for RUN.XYA and the rest). The system lets it go when
// the holder ends however it ends; the file itself is removed when the lock
// is let go, and one left by a program killed outright is taken over by the
// next run and removed then.
class NameLock {
 public:
  NameLock() = default;
  ~NameLock() { release(); }
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;

  // Takes the lock for the files of the host path's own name in its
  // directory; false when another program holds it. Where no lock file can
  // be made (a read-only directory), the files cannot be either: the lock is
  // then not needed and counts as taken.
  bool take(const std::string& hostPath);
  void release();

 private:
  int fd_ = -1;
  std::string path_;
  int signalSlot_ = -1;
};

}  // namespace kolven::platform
