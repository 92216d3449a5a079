#pragma once
#include <functional>
#include <string>

#include "platform/renderer.h"

namespace kolven::platform {

class FileWriter;

// Writes the picture as an 8-bit RGB PNG at a host path ("-": standard
// output), replacing the file; false when it cannot be written.
bool writePng(const std::string& path, const Picture& picture);
// The same into a file being written; the caller commits it.
bool writePng(FileWriter& file, const Picture& picture);

// A picture of any size, handed over a row at a time, with the density it is
// meant to be shown at.
struct PngImage {
  int width = 0, height = 0;
  int dotsPerInch = 0;  // 0: no density recorded
  // Fills the row of 8-bit RGB triplets, width of them.
  std::function<void(int y, unsigned char* rgb)> row;
};
// Writes it into a file being written; the caller commits it.
bool writePng(FileWriter& file, const PngImage& image);

}  // namespace kolven::platform
