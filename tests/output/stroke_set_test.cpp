#include "output/stroke_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "output/cairo_file.h"

namespace kolven {
namespace {

constexpr int kSide = 160;

// The set's ink 0 stroked as the pictures stroke it, on a white square of
// kSide pixels: the rows of band only (clipped to them), or all of them.
std::vector<uint32_t> strokedPixels(const StrokeSet& set, const Band& band) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide));
  Context cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  if (std::isfinite(band.top)) {
    cairo_rectangle(cr.get(), 0, band.top, kSide, band.bottom - band.top);
    cairo_clip(cr.get());
  }
  cairo_set_source_rgb(cr.get(), 0.1, 0.3, 0.8);
  cairo_set_line_width(cr.get(), 1.2);
  cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
  set.stroke(cr.get(), 0, band, 2.4);
  cairo_surface_flush(surface.get());
  std::vector<uint32_t> pixels(size_t(kSide) * kSide);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < kSide; ++y) std::memcpy(&pixels[size_t(y) * kSide], data + y * stride, kSide * 4);
  return pixels;
}

TEST(StrokeSet, BandsOfRowsTogetherDrawWhatTheWholeDraws) {
  // A zigzag down the square, a ring within one band, a line along a band's
  // edge, a polyline of more points than one batch strokes, a line under
  // another ink.
  StrokeSet set(2);
  std::vector<PicturePoint> zigzag, ring, edge{{10, 40}, {150, 40}}, spiral;
  for (int k = 0; k <= 30; ++k) zigzag.push_back({float(20 + (k % 2) * 30), float(5 + k * 5)});
  for (int k = 0; k <= 12; ++k)
    ring.push_back({float(100 + 6 * std::cos(k * M_PI / 6)), float(60 + 6 * std::sin(k * M_PI / 6))});
  for (int k = 0; k <= 20000; ++k) {
    const double a = k * 0.01, r = 10 + k * 0.003;
    spiral.push_back({float(100 + r * std::cos(a)), float(110 + r * std::sin(a) * 0.7)});
  }
  for (const auto* line : {&zigzag, &ring, &edge, &spiral}) set.add(0, line->data(), line->size(), 0.01);
  const PicturePoint other[] = {{0, 0}, {kSide, kSide}};
  set.add(1, other, 2, 0.01);

  const std::vector<uint32_t> whole = strokedPixels(set, {});
  size_t inked = 0;
  for (uint32_t p : whole) inked += (p & 0xffffff) != 0xffffff;
  EXPECT_GT(inked, 2000u);
  // Only ink 0 was drawn: the diagonal of ink 1 leaves its corner white.
  EXPECT_EQ(whole[size_t(kSide - 3) * kSide + kSide - 3] & 0xffffff, 0xffffffu);
  for (double rows : {40.0, 16.0, 7.0}) {
    SCOPED_TRACE(rows);
    for (double top = 0; top < kSide; top += rows) {
      const std::vector<uint32_t> band = strokedPixels(set, {top, top + rows});
      for (int y = int(top); y < std::min(kSide, int(top + rows)); ++y)
        for (int x = 0; x < kSide; ++x)
          ASSERT_EQ(band[size_t(y) * kSide + x] & 0xffffff, whole[size_t(y) * kSide + x] & 0xffffff)
              << "row " << y << ", column " << x;
    }
  }
}

TEST(StrokeSet, PointsWithinTheToleranceOfTheLineAreLeftOut) {
  StrokeSet set(1);
  std::vector<PicturePoint> line;
  for (int k = 0; k <= 1000; ++k) line.push_back({float(k * 0.1), float((k % 2) * 0.01)});
  set.add(0, line.data(), line.size(), 0.05);
  EXPECT_EQ(set.pointCount(), 2u);
  set.add(0, line.data(), line.size(), 0.001);
  EXPECT_EQ(set.pointCount(), 2u + line.size());
}

}  // namespace
}  // namespace kolven
