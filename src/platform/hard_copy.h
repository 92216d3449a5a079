#pragma once
#include <ctime>
#include <string>

namespace kolven::platform {

struct Machine;

// The hard copy's file name for a local time: kolven-yyyymmdd-hhmmss.png, and
// for the second and later copies of the same second -2, -3, ... before ".png".
std::string hardCopyName(const std::tm& local, int attempt);

// Writes the screen as a PNG in the directory, named after the local date and
// time, never over an existing file. Returns the path, or "" when it could not
// be written.
std::string writeHardCopy(const Machine& machine, const std::string& directory = ".");

// The print-screen key: a hard copy in the working directory; when it cannot
// be written, a line on standard error and the machine's hardCopyRefused told
// (or, with none set, the bell).
void takeHardCopy(const Machine& machine);

}  // namespace kolven::platform
