/*
 * Checks that a hard copy is a PNG whose pixels equal the rendered screen, and that its name
 * follows the given time and number. Expected pictures come from renderScreen on the same Machine
 * just before each copy is written. readPng decodes the files through libpng for comparison.
 */
#include "platform/hard_copy.h"

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/machine.h"
#include "platform/renderer.h"
#include "support/scratch_directory.h"

namespace kolven::platform {
namespace {

namespace fs = std::filesystem;

// The pixels of an 8-bit RGB PNG, or nothing when it is not one of 640x400.
std::optional<Picture> readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    // libpng still holds its read state here; png_image_finish_read frees it itself, even on
    // failure.
    png_image_free(&image);
    return std::nullopt;
  }
  // Reading the header set the file's own format; this overrides it, giving 640 * 3 = 1920 bytes a
  // row.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

TEST(HardCopy, NameCarriesDateAndTime) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  // Months count from 0, so this prints as 01.
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 3;
  EXPECT_EQ(hardCopyName(t, 1), "kolven-20260105-090703.png");
  EXPECT_EQ(hardCopyName(t, 3), "kolven-20260105-090703-3.png");
}

TEST(HardCopy, WritesTheScreenAndNeverReplacesACopy) {
  kolven::testing::ScratchDirectory scratch("hard_copy");
  const fs::path dir = scratch.path();
  Machine m;
  clearText(m.text);
  fillBox(m.graphics, 10, 10, 100, 50, 4);
  writeTextBytes(m.text, "COPY");

  Picture before = renderScreen(m);
  std::string first = writeHardCopy(m, dir.string());
  fillBox(m.graphics, 0, 0, 639, 399, 2);
  Picture after = renderScreen(m);
  std::string second = writeHardCopy(m, dir.string());
  std::string third = writeHardCopy(m, dir.string());
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  ASSERT_FALSE(third.empty());
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);

  // Read back only after all three writes, so a copy written over the first would show.
  auto firstPicture = readPng(first);
  auto thirdPicture = readPng(third);
  ASSERT_TRUE(firstPicture && thirdPicture);
  EXPECT_TRUE(firstPicture->rgb == before.rgb);
  EXPECT_TRUE(thirdPicture->rgb == after.rgb);
}

}  // namespace
}  // namespace kolven::platform
