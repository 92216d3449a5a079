#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/file_writer.h"

namespace kolven::platform {

namespace {

void appendToWriter(png_structp png, png_bytep data, size_t length) {
  static_cast<FileWriter*>(png_get_io_ptr(png))->append(data, length);
}

void flushNothing(png_structp) {}

}  // namespace

bool writePng(FileWriter& file, const Picture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_const_bytep> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) rows[y] = picture.rgb.data() + size_t(y) * kScreenWidth * 3;
  // libpng reports errors by longjmp; nothing with a destructor is created below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, appendToWriter, flushNothing);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), kScreenHeight);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return !file.failed();
}

bool writePng(const std::string& path, const Picture& picture) {
  FileWriter file;
  if (!file.createHost(path, AtName::ReplaceOrStream)) return false;
  return writePng(file, picture) && file.commit();
}

}  // namespace kolven::platform
