#include "output/point_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_line.h"

namespace kolven {
namespace {

// The bytes are the lines the text-line form gives, CR LF after each, the
// empty line after each polyline, and the lines counted.
TEST(PointLines, SegmentsAreTheTextLineFormWithLineEnds) {
  struct Point {
    float x, y;
  };
  const Point points[] = {{1.5f, -2}, {-12345678.0f, 3}, {0, 0}, {1e-9f, -1e20f}, {-0.0f, 123456.7f}};
  PointLines lines;
  std::string expected;
  for (const Point& p : points) {
    lines.segment(p.x, p.y, p.y, p.x);
    for (const Point q : {p, Point{p.y, p.x}}) expected += TextLine().spaced(q.x).zone().spaced(q.y).str() + "\r\n";
    expected += "\r\n";
  }
  EXPECT_EQ(lines.bytes(), expected);
  EXPECT_EQ(lines.lineCount(), 15);
  lines.clear();
  EXPECT_TRUE(lines.bytes().empty());
  EXPECT_EQ(lines.lineCount(), 0);
}

// Neighbouring segments share an end, whose line is copied: repeated points,
// with and without an empty line between, and points a last bit apart.
TEST(PointLines, RepeatedPointsGiveTheSameLinesAsNewOnes) {
  const float values[] = {0.0f, -0.0f, 1.0f, 1.0000001f, -3.25e-7f};
  PointLines lines;
  std::string expected;
  for (float x : values)
    for (float y : values)
      for (int repeat = 0; repeat < 2; ++repeat) {
        lines.point(x, y);
        expected += TextLine().spaced(x).zone().spaced(y).str() + "\r\n";
        if (repeat == 0 && y == values[2]) {
          lines.endPolyline();
          expected += "\r\n";
        }
      }
  EXPECT_EQ(lines.bytes(), expected);
  EXPECT_EQ(lines.lineCount(), 2 * 25 + 5);
}

}  // namespace
}  // namespace kolven
