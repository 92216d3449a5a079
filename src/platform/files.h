#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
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

// The whole file as bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readFileBytes(std::string_view name);

// A text file being written: lines end in CR LF; buffered.
class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();  // closes with what was written
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates or replaces the file; false when it cannot be created.
  bool create(std::string_view name);
  bool isOpen() const { return file_ != nullptr; }
  // Appends the bytes and CR LF.
  void writeLine(std::string_view bytes);
  // Appends bytes without a line end (the caller ends the line).
  void writeBytes(std::string_view bytes);
  // Flushes and closes; false when anything could not be written.
  bool close();
  // True once a write has failed.
  bool failed() const { return failed_; }

 private:
  void flush();
  std::FILE* file_ = nullptr;
  std::string buffer_;
  bool failed_ = false;
};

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
