/*
 * Turns drive-and-backslash names into host paths, and reads and lists files through them. A name
 * loses its trailing blanks and drive, then is walked part by part against the real directories,
 * trying the exact spelling before one that differs only in case. Opening for reading goes through
 * that walk from the current directory, while names of files to be made start from a directory set
 * beforehand, which is state shared by the whole process. Searches resolve the directory half of a
 * pattern the same way and match the other half against upper-cased entry names. Separators are
 * looked for a whole character at a time, so the second byte of a double-byte character never
 * splits a name.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/cp932.h"

namespace kolven::platform {

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The last single-byte character of the name that is one of the given ones.
size_t lastOf(std::string_view name, std::string_view characters) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < name.size(); i += characterLength(name, i)) {
    if (characters.find(name[i]) != std::string_view::npos) found = i;
  }
  return found;
}

// An empty path stands for the current directory here, as it does in resolve and join. stat
// follows links, so a link leading nowhere counts as missing.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The letter is dropped, not mapped: "C:\A" becomes "\A" and "C:A" becomes the relative "A", so
// the same name on two drives leads to one host file.
std::string_view withoutDrive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  return name;
}

std::string join(const std::string& base, std::string_view part) {
  if (base.empty()) return std::string(part);
  if (base.back() == '/') return base + std::string(part);
  return base + "/" + std::string(part);
}

// The entry of dir whose name equals part without regard to case; the first
// by name when several do.
std::optional<std::string> entryIgnoringCase(const std::string& dir, std::string_view part) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return std::nullopt;
  const std::string foldedPart = upperCaseLetters(part);
  std::optional<std::string> found;
  for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    // The length test spares folding most names. Keeping the smallest match makes the result
    // independent of the order in which the directory lists its entries.
    if (name.size() == part.size() && upperCaseLetters(name) == foldedPart && (!found || name < *found)) found = name;
  }
  return found;
}

// Resolves a drive-less program path part by part. Parts that do not exist
// are matched without regard to case; once a part is missing the rest is kept
// as given.
std::string resolve(std::string_view name, const std::string& start = {}) {
  std::string path = start;
  size_t i = 0;
  // A leading separator discards start, so only relative names are placed under it.
  if (!name.empty() && isSeparator(name[0])) {
    path = "/";
    while (i < name.size() && isSeparator(name[i])) ++i;
  }
  bool matching = true;
  while (i < name.size()) {
    size_t j = i;
    while (j < name.size() && !isSeparator(name[j])) j += characterLength(name, j);
    std::string_view part = name.substr(i, j - i);
    if (!part.empty()) {
      std::string exact = join(path, part);
      // With only "/data" on disk, "\DATA\new.txt" first tries "/DATA", takes "/data" instead,
      // then finds no "new.txt" and keeps it as given. Nothing can exist below a missing part, so
      // matching stays off from there on.
      if (matching && part != "." && part != ".." && !exists(exact)) {
        if (auto found = entryIgnoringCase(path, part)) {
          exact = join(path, *found);
        } else {
          matching = false;
        }
      }
      path = std::move(exact);
    }
    i = j;
    while (i < name.size() && isSeparator(name[i])) ++i;
  }
  return path;
}

std::string_view trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Name and extension: the extension is what follows the last ".", so a long
// name with several dots has its last one as the extension dot.
struct NameParts {
  std::string_view base, extension;
};

NameParts splitName(std::string_view name) {
  // A byte search is enough here: "." is 0x2E, below every trail byte of the code page.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// One part with "?" (one character, or the padding after a short part, as
// 8.3 names are padded) and "*" (the rest of the part).
bool matchesPart(std::string_view part, std::string_view pattern) {
  size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;
      continue;
    }
    if (j >= part.size() || part[j] != p) return false;
    ++j;
  }
  return j == part.size();
}

// Name and pattern both upper-cased already.
bool matchesFolded(std::string_view name, std::string_view pattern) {
  // Both halves must match, and a missing extension is an empty one. So "*.*" takes "README",
  // while "*" alone refuses "A.TXT": its empty extension pattern leaves "TXT" over.
  NameParts n = splitName(name);
  NameParts p = splitName(pattern);
  return matchesPart(n.base, p.base) && matchesPart(n.extension, p.extension);
}

// "." and ".." have no name and extension of their own: they match a pattern
// made only of wildcards, such as *.* or ????????.???.
bool dotEntryMatches(std::string_view pattern) {
  int dots = 0;
  for (char c : pattern) {
    if (c == '.') {
      ++dots;
    } else if (c != '*' && c != '?') {
      return false;
    }
  }
  return dots <= 1;
}

bool isRoot(const std::string& dir) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(dir.empty() ? "." : dir, ec), ec);
  if (ec) return false;
  return canonical == canonical.root_path();
}

// Empty means the current directory. It has no lock, so setting it must not overlap with a call
// that creates a file.
std::string createDirectory;

}  // namespace

std::string hostPath(std::string_view name) { return resolve(withoutDrive(trimTrailingBlanks(name))); }

void setCreateDirectory(std::string hostDirectory) { createDirectory = std::move(hostDirectory); }

std::string hostPathToCreate(std::string_view name) {
  return resolve(withoutDrive(trimTrailingBlanks(name)), createDirectory);
}

// With file "C:\RUN\A.PRM", the name "B.DAT" gives "C:\RUN\B.DAT". A name that starts at a root,
// such as "D:\X", comes back unchanged, and so does any name when file has no directory or drive.
std::string besideFile(std::string_view file, std::string_view name) {
  const size_t cut = lastDirectoryCut(file);
  const std::string_view own = withoutDrive(name);
  if (cut == std::string_view::npos || (!own.empty() && isSeparator(own[0]))) return std::string(name);
  return std::string(file.substr(0, cut + 1)) + std::string(own);
}

// The cast matters where char is signed: bytes from 0x80 up, which double-byte characters use,
// would be negative and pass as below 0x20.
bool isControlCharacter(char c) { return uint8_t(c) < 0x20 || c == 0x7F; }

bool holdsControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), isControlCharacter); }

size_t lastSeparator(std::string_view name) { return lastOf(name, "\\/"); }
// Empty parts are kept: "\A\\B" gives "", "A", "", "B". The views point into name, whose bytes
// must outlive them.
std::vector<std::string_view> nameParts(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); i += characterLength(name, i)) {
    if (!isSeparator(name[i])) continue;
    parts.push_back(name.substr(start, i - start));
    start = i + 1;
  }
  parts.push_back(name.substr(start));
  return parts;
}

// The colon counts too, so "C:X" is cut after the drive.
size_t lastDirectoryCut(std::string_view name) { return lastOf(name, "\\/:"); }

std::string_view lastPart(std::string_view name) {
  name = trimTrailingBlanks(withoutDrive(name));
  const size_t cut = lastSeparator(name);
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReader::open(std::string_view name) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  // Set first, so that each early return below leaves the reader closed and failed.
  failed_ = true;
  // This also refuses a zero byte, at which the system call would end the path and open a shorter
  // name.
  if (holdsControlCharacter(name)) return false;
  const std::string path = hostPath(name);
  if (path.empty()) return false;
  // Not waiting for a writer: a FIFO opens at once and is then refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  size_ = int64_t(st.st_size);
  failed_ = false;
  return true;
}

// 0 means the end of the file or a failure; failed() tells which. After a failure every further
// call gives 0.
size_t FileReader::read(char* into, size_t size) {
  if (fd_ < 0 || failed_) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n >= 0) return size_t(n);
    if (errno != EINTR) {
      failed_ = true;
      return 0;
    }
  }
}

// pread leaves the position used by read() alone. The end of the file gives 0, not nullopt, and
// the count may be less than size.
std::optional<size_t> FileReader::readAt(int64_t offset, char* into, size_t size) {
  if (fd_ < 0) return std::nullopt;
  for (;;) {
    const ssize_t n = ::pread(fd_, into, size, off_t(offset));
    if (n >= 0) return size_t(n);
    if (errno != EINTR) {
      failed_ = true;
      return std::nullopt;
    }
  }
}

std::optional<FileStart> readFileStart(std::string_view name, size_t maxBytes) {
  FileReader file;
  if (!file.open(name)) return std::nullopt;
  FileStart start;
  // One byte more than asked tells whether the file goes on.
  const size_t wanted = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  char chunk[16 * 1024];
  while (start.bytes.size() < wanted) {
    const size_t got = file.read(chunk, std::min(sizeof chunk, wanted - start.bytes.size()));
    if (got == 0) break;
    start.bytes.append(chunk, got);
  }
  if (file.failed()) return std::nullopt;
  // With maxBytes 10, up to 11 bytes are read: an 11th is cut off and clears whole, while a file
  // of exactly 10 passes untouched.
  if (start.bytes.size() > maxBytes) {
    start.bytes.resize(maxBytes);
    start.whole = false;
  }
  return start;
}

std::vector<DirectoryEntry> searchDirectory(std::string_view pattern) {
  // "C:\DATA\*.TXT" splits into "C:\DATA\" and "*.TXT". A pattern ending in a separator has no
  // name half and finds nothing.
  const size_t cut = lastDirectoryCut(pattern);
  std::string_view directory = cut == std::string_view::npos ? std::string_view{} : pattern.substr(0, cut + 1);
  std::string_view namePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  if (namePattern.empty() || holdsControlCharacter(pattern)) return {};

  std::string dir = resolve(withoutDrive(directory));
  // resolve keeps missing parts instead of failing, so a directory that is not there is noticed
  // here.
  if (!isDirectory(dir)) return {};

  // Sorted by the name without regard to case, folded once per entry.
  struct Found {
    std::string key;
    DirectoryEntry entry;
  };
  std::vector<Found> found;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return {};
  const std::string foldedPattern = upperCaseLetters(namePattern);
  for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    std::string key = upperCaseLetters(name);
    if (!matchesFolded(key, foldedPattern)) continue;
    // Kept apart from ec, so that an entry whose type cannot be read is listed as a file and does
    // not end the loop.
    std::error_code typeError;
    bool directoryEntry = it->is_directory(typeError);
    found.push_back({std::move(key), {std::move(name), directoryEntry ? kAttributeDirectory : kAttributeFile}});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.entry.name < b.entry.name;  // names differing only in case keep a fixed order
  });
  std::vector<DirectoryEntry> entries;
  entries.reserve(found.size() + 2);
  for (Found& f : found) entries.push_back(std::move(f.entry));

  // The iterator skips "." and "..", so they are added by hand, after the sort to keep them first.
  // A root has no parent and gets neither.
  if (!isRoot(dir) && dotEntryMatches(namePattern)) {
    entries.insert(entries.begin(), {{".", kAttributeDirectory}, {"..", kAttributeDirectory}});
  }
  return entries;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  if (name == "." || name == "..") return dotEntryMatches(pattern);
  return matchesFolded(upperCaseLetters(name), upperCaseLetters(pattern));
}

}  // namespace kolven::platform
