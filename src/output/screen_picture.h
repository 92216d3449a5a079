#pragma once
#include <string>

#include "platform/renderer.h"

namespace kolven {

// Writes the screen picture as a PNG at a host path, each screen pixel a square
// of scale by scale pixels. Throws RunFailure("CANNOT WRITE path") when it cannot.
void writeScreenPicture(const platform::Picture& screen, int scale, const std::string& path);

}  // namespace kolven
