#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files on the host file system, named as the program names them: bytes of the
// code page, "\" or "/" between directories, a drive letter ignored, trailing
// blanks not part of the name, and each part matched without regard to case when
// the exact name does not exist.
namespace kolven::platform {

// The host path for a program name (best match; the file need not exist).
std::string hostPath(std::string_view name);

// The host directory in which files created under a relative name are made
// ("" for the current directory); names read are not affected.
void setCreateDirectory(std::string hostDirectory);
// The host path of a file to make under a program name.
std::string hostPathToCreate(std::string_view name);

// Codes 0 to 31 and 127.
bool isControlCharacter(char c);
// True when the text holds a control character: no name the program opens or
// makes may hold one. A double-byte character never contains such a code.
bool holdsControlCharacter(std::string_view text);

// The position of the last directory separator ("\" or "/") in a name, or npos.
// The second byte of a double-byte character is never a separator, though
// 0x5C is the code of "\".
size_t lastSeparator(std::string_view name);
// The parts of a name between its separators, in order (empty ones too).
std::vector<std::string_view> nameParts(std::string_view name);
// Where the directory part of a name ends: its last separator or drive colon,
// npos when it has neither.
size_t lastDirectoryCut(std::string_view name);
// The last part of a name: after its drive letter and its last separator,
// without trailing blanks ("SUB\RUN " gives "RUN", "SUB\" gives "").
std::string_view lastPart(std::string_view name);

// The name as found from the directory of another file: the directory part of
// `file` before a relative `name` (its drive letter dropped); an absolute name
// stays as it is, and so does any name when `file` has no directory part.
std::string besideFile(std::string_view file, std::string_view name);

// A regular file open for reading. Opening never waits: a FIFO, a device or a
// directory is refused, as is a name holding a control character.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool open(std::string_view name);
  // The file's length when it was opened.
  int64_t size() const { return size_; }
  // Up to size bytes; 0 at the end of the file or after a read error.
  size_t read(char* into, size_t size);
  // Up to size bytes from the offset on, leaving read()'s position alone: 0 at
  // the end of the file, nothing when this read fails (failed() then tells it
  // too). Several threads may read at once.
  std::optional<size_t> readAt(int64_t offset, char* into, size_t size);
  // True once a read has failed.
  bool failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  int fd_ = -1;
  int64_t size_ = 0;
  std::atomic<bool> failed_ = false;
};

// The first bytes of a regular file, at most maxBytes of them; whole is false
// when the file holds more. Nothing when it cannot be opened or read.
struct FileStart {
  std::string bytes;
  bool whole = true;
};
std::optional<FileStart> readFileStart(std::string_view name, size_t maxBytes);

constexpr uint8_t kAttributeDirectory = 16;
constexpr uint8_t kAttributeFile = 32;

struct DirectoryEntry {
  std::string name;       // without directory part
  uint8_t attribute = 0;  // 16 directory, 32 any other entry
};

// The entries matching a wildcard pattern (a directory part, then a name part
// with "?" and "*", matched without regard to case): "." and ".." first when the
// directory is not the root, then the rest by name without regard to case.
// Nothing when the directory does not exist or the pattern is malformed.
std::vector<DirectoryEntry> searchDirectory(std::string_view pattern);

// Name matching as the directory search does it: "?" one character, "*" the rest
// of the name part or of the extension part, letters without regard to case.
bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace kolven::platform
