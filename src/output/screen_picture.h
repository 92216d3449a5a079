#pragma once
#include <string_view>

#include "platform/renderer.h"

namespace kolven {

// Writes the screen picture as a PNG, each screen pixel a square of scale by
// scale pixels. Throws RunFailure("CANNOT WRITE name") when it cannot.
void writeScreenPicture(const platform::Picture& screen, int scale, std::string_view fileName);

}  // namespace kolven
