#include "platform/png_writer.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/file_writer.h"

namespace kolven::platform {

namespace {

void appendToWriter(png_structp png, png_bytep data, size_t length) {
  static_cast<FileWriter*>(png_get_io_ptr(png))->append(data, length);
}

void flushNothing(png_structp) {}

}  // namespace

bool writePng(FileWriter& file, const PngImage& image) {
  if (image.width <= 0 || image.height <= 0 || !image.row) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<unsigned char> row(size_t(image.width) * 3);
  // libpng reports errors by longjmp; what has a destructor lives above.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, appendToWriter, flushNothing);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image.dotsPerInch > 0) {
    // The chunk counts pixels per metre.
    const auto perMetre = png_uint_32(std::lround(image.dotsPerInch / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    image.row(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return !file.failed();
}

bool writePng(FileWriter& file, const Picture& picture) {
  PngImage image{kScreenWidth, kScreenHeight, 0, [&](int y, unsigned char* rgb) {
                   std::memcpy(rgb, picture.rgb.data() + size_t(y) * kScreenWidth * 3, size_t(kScreenWidth) * 3);
                 }};
  return writePng(file, image);
}

bool writePng(const std::string& path, const Picture& picture) {
  FileWriter file;
  if (!file.createHost(path, AtName::ReplaceOrStream)) return false;
  return writePng(file, picture) && file.commit();
}

}  // namespace kolven::platform
