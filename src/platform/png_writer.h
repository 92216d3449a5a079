#pragma once
#include <cstdio>
#include <string>

#include "platform/renderer.h"

namespace kolven::platform {

// Writes the picture as an 8-bit RGB PNG at a host path, replacing the file;
// false when it cannot be written.
bool writePng(const std::string& path, const Picture& picture);
// The same into a file the caller opened; the caller closes it.
bool writePng(std::FILE* file, const Picture& picture);

}  // namespace kolven::platform
