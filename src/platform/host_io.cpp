/*
 * Reads and writes host files and streams, and asks the system about paths, the date and the
 * terminal. The functions keep no state of their own between calls. The two readers treat their
 * bound differently: one refuses input that passes it, the other returns the start and marks that
 * more follows.
 */
#include "platform/host_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/file_writer.h"

namespace kolven::platform {

std::optional<std::string> readHostFile(const std::string& path, size_t maxBytes) {
  bool standardInput = path == "-";
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  size_t n;
  // A device or a pipe that never ends stops at the bound instead of filling memory.
  while (bytes.size() <= maxBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  // The loop may overshoot the bound by part of a buffer, which is how too long a file shows;
  // exactly maxBytes is accepted. fread gives 0 at the end and on an error alike, so ferror has to
  // tell them apart.
  bool ok = !std::ferror(file) && bytes.size() <= maxBytes;
  if (!standardInput) std::fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

bool writeHostFile(const std::string& path, const std::string& bytes) {
  FileWriter file;
  if (!file.createHost(path, AtName::ReplaceOrStream)) return false;
  file.writeBytes(bytes);
  return file.commit();
}

std::string dumpTargetRefusal(const std::string& path) {
  if (path.empty()) return "needs a file name";
  if (path == "-") return "";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "";  // made at the end, or refused then with its message
  // stat follows links, so a link is judged by what it points to.
  if (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) return "";
  return "not a regular file or a terminal: " + path;
}

std::string localDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

bool standardErrorIsTerminal() { return ::isatty(2) == 1; }

bool makeHostDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories returns false for a directory that already exists, so this check decides
  // instead.
  return std::filesystem::is_directory(path, ec);
}

bool isHostStream(const std::string& path) {
  if (path == "-") return true;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return true;
  if (!S_ISCHR(st.st_mode)) return false;
  // Of the devices only a terminal is something to read a file from.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // O_NONBLOCK keeps the open from waiting on a device, and O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

std::optional<FileStart> readHostStream(const std::string& path, size_t maxBytes) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  FileStart start;
  char chunk[16 * 1024];
  bool failed = false;
  // One byte more than asked tells whether the stream goes on.
  while (start.bytes.size() <= maxBytes) {
    // With maxBytes 20000, a first read of 16384 leaves 20001 - 16384 = 3617 bytes to ask for.
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, maxBytes + 1 - start.bytes.size()));
    // A pipe may give fewer bytes than asked, so a short read is not the end; only 0 is. A read
    // interrupted by a signal is tried again.
    if (n > 0) {
      start.bytes.append(chunk, size_t(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      failed = true;
      break;
    }
  }
  if (!standardInput) ::close(fd);
  if (failed) return std::nullopt;
  if (start.bytes.size() > maxBytes) {
    start.bytes.resize(maxBytes);
    start.whole = false;
  }
  return start;
}

std::optional<int64_t> hostFileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // A directory or device has a size here too, so a value does not prove a regular file.
  return int64_t(st.st_size);
}

std::string hostPlace(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, ec);
  if (ec) return path;
  const std::filesystem::path place = std::filesystem::weakly_canonical(absolute, ec);
  // When links cannot be resolved, "." and ".." are removed from the text alone.
  return (ec ? absolute.lexically_normal() : place).string();
}

}  // namespace kolven::platform
