#pragma once
#include <functional>
#include <memory>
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

// A PNG written into a file being written a row at a time, as the rows are
// ready: a picture drawn in parts is encoded while its later parts are drawn.
// compressionLevel is zlib's, 0 to 9; -1 for its default.
class PngRows {
 public:
  PngRows(FileWriter& file, int width, int height, int dotsPerInch, int compressionLevel = -1);
  ~PngRows();
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;
  // Appends the next row, width 8-bit RGB triplets; false once anything failed.
  bool add(const unsigned char* rgb);
  // After the last row: false when anything failed (the caller commits the file).
  bool finish();

 private:
  FileWriter& file_;
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;  // none once failed or finished
  int rowsLeft_ = 0;
};

}  // namespace kolven::platform
