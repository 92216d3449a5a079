#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

// The host's own files and clock, for the program's start and end (options,
// key scripts, dumps); the program itself uses files.h and platform.h.
namespace kolven::platform {

// A key script is read whole, but no further than this.
constexpr size_t kMaxHostFileBytes = size_t(64) << 20;

// The whole file at a host path ("-": standard input), or nothing when it
// cannot be read or holds more than maxBytes.
std::optional<std::string> readHostFile(const std::string& path, size_t maxBytes = kMaxHostFileBytes);
// Creates or replaces the file with the bytes (a device or pipe is written
// straight, "-" is standard output); false when it cannot, and then a file
// that had the name stays.
bool writeHostFile(const std::string& path, const std::string& bytes);
// Why a path named for a dump (the screen's text, a screenshot, the bell
// log) cannot take one, or "" when it can: standard output, a name nothing
// has yet, a regular file, or a device such as a terminal or /dev/null. A
// FIFO or a socket would have the program wait at its end for a reader, a
// directory would fail it there: both are refused before the program starts.
std::string dumpTargetRefusal(const std::string& path);
// Today's local date as yyyy-mm-dd.
std::string localDate();
// Whether standard error goes to a terminal (a progress bar is worth drawing).
bool standardErrorIsTerminal();
// Makes the directory and its parents; false when it cannot be had.
bool makeHostDirectory(const std::string& path);

// "-", a pipe, a socket or a terminal: what is read as a stream, not a file.
bool isHostStream(const std::string& path);
// The first bytes of a stream ("-": standard input), at most maxBytes of
// them, whole false when it holds more; nothing when it cannot be read. Waits
// for a named pipe's writer, as the user asked for that pipe.
std::optional<FileStart> readHostStream(const std::string& path, size_t maxBytes);
// The size of the file at the host path; nothing when there is none.
std::optional<int64_t> hostFileSize(const std::string& path);
// One spelling for every host path that names the same place (absolute, no
// "." or "..", links followed as far as they exist), to tell whether two
// paths name one file.
std::string hostPlace(const std::string& path);

}  // namespace kolven::platform
