#pragma once
#include <string>

#include "platform/renderer.h"

namespace kolven::platform {

class FileWriter;

// Writes the picture as an 8-bit RGB PNG at a host path ("-": standard
// output), replacing the file; false when it cannot be written.
bool writePng(const std::string& path, const Picture& picture);
// The same into a file being written; the caller commits it.
bool writePng(FileWriter& file, const Picture& picture);

}  // namespace kolven::platform
