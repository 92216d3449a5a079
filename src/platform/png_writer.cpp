/*
 * Encodes rows of RGB bytes as a PNG through libpng and passes the output to a FileWriter as it is
 * produced. PngRows does the encoding: its constructor writes the header, add takes the rows from
 * the top, and finish closes the image once exactly the promised number has come. The writePng
 * overloads lead into one another, from path to picture to row callback, and end in PngRows. Only
 * the one given a path commits the file.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/file_writer.h"

namespace kolven::platform {

namespace {

// A failed append is not reported to libpng here; add and finish ask the file for it afterwards.
void appendToWriter(png_structp png, png_bytep data, size_t length) {
  static_cast<FileWriter*>(png_get_io_ptr(png))->append(data, length);
}

// Given because libpng's default flush would take the io pointer, a FileWriter here, for a stdio
// FILE.
void flushNothing(png_structp) {}

}  // namespace

struct PngRows::Encoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Runs on every way out of the constructor too, when info may not have been made yet.
  ~Encoder() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

PngRows::PngRows(FileWriter& file, int width, int height, int dotsPerInch, int compressionLevel)
    : file_(file), rowsLeft_(height) {
  // Each early return leaves encoder_ empty, which makes add and finish return false; it is set
  // only once the header is written.
  if (width <= 0 || height <= 0) return;
  auto encoder = std::make_unique<Encoder>();
  encoder->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!encoder->png) return;
  encoder->info = png_create_info_struct(encoder->png);
  if (!encoder->info) return;
  png_structp png = encoder->png;
  png_infop info = encoder->info;
  // libpng reports errors by longjmp: nothing with a destructor is made below.
  if (setjmp(png_jmpbuf(png))) return;
  png_set_write_fn(png, &file, appendToWriter, flushNothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dotsPerInch > 0) {
    // The chunk counts pixels per metre.
    const auto perMetre = png_uint_32(std::lround(dotsPerInch / 0.0254));
    // 300 dots per inch give 300 / 0.0254 = 11811 per metre, rounded.
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  if (compressionLevel >= 0) png_set_compression_level(png, std::min(compressionLevel, 9));
  png_write_info(png, info);
  encoder_ = std::move(encoder);
}

PngRows::~PngRows() = default;

bool PngRows::add(const unsigned char* rgb) {
  if (!encoder_ || rowsLeft_ <= 0) return false;
  png_structp png = encoder_->png;
  // Set again in each method: a jump to the constructor's setjmp, whose call has returned, would
  // be undefined.
  if (setjmp(png_jmpbuf(png))) {
    encoder_.reset();
    return false;
  }
  png_write_row(png, rgb);
  --rowsLeft_;
  return !file_.failed();
}

bool PngRows::finish() {
  // Rows still owed make this false, and no end is written.
  if (!encoder_ || rowsLeft_ != 0) return false;
  png_structp png = encoder_->png;
  if (setjmp(png_jmpbuf(png))) {
    encoder_.reset();
    return false;
  }
  png_write_end(png, nullptr);
  encoder_.reset();
  return !file_.failed();
}

bool writePng(FileWriter& file, const PngImage& image) {
  if (image.width <= 0 || image.height <= 0 || !image.row) return false;
  PngRows rows(file, image.width, image.height, image.dotsPerInch);
  // One buffer serves all rows, so the callback must fill its whole width or bytes of the row
  // before remain.
  std::vector<unsigned char> row(size_t(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    image.row(y, row.data());
    if (!rows.add(row.data())) return false;
  }
  return rows.finish();
}

bool writePng(FileWriter& file, const Picture& picture) {
  PngImage image{kScreenWidth, kScreenHeight, 0, [&](int y, unsigned char* rgb) {
                   std::memcpy(rgb, picture.rgb.data() + size_t(y) * kScreenWidth * 3, size_t(kScreenWidth) * 3);
                 }};
  return writePng(file, image);
}

bool writePng(const std::string& path, const Picture& picture) {
  FileWriter file;
  // Commit is reached only after a complete encoding.
  if (!file.createHost(path, AtName::ReplaceOrStream)) return false;
  return writePng(file, picture) && file.commit();
}

}  // namespace kolven::platform
