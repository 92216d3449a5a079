#pragma once
#include <optional>
#include <string>

// The host's own files and clock, for the program's start and end (options,
// key scripts, dumps); the program itself uses files.h and platform.h.
namespace kolven::platform {

// The whole file at a host path ("-": standard input), or nothing.
std::optional<std::string> readHostFile(const std::string& path);
// Creates or replaces the file with the bytes; false when it cannot.
bool writeHostFile(const std::string& path, const std::string& bytes);
// Today's local date as yyyy-mm-dd.
std::string localDate();

}  // namespace kolven::platform
