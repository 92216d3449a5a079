#include "platform/graphics_plane.h"
#include "platform/line_raster.h"

#include <gtest/gtest.h>

namespace kolven::platform {
namespace {

int countColour(const GraphicsPlane& p, int colour) {
  int n = 0;
  for (uint8_t px : p.pixels) n += px == colour;
  return n;
}

TEST(WorldToPixel, WindowEdgesLandOnViewportEdgePixels) {
  GraphicsPlane p;
  setViewport(p, 22, 0, 421, 299);
  setWorldWindow(p, -42, -42, 42, 42);  // y grows downward
  EXPECT_DOUBLE_EQ(worldToPixel(p, -42, -42).x, 22);
  EXPECT_DOUBLE_EQ(worldToPixel(p, -42, -42).y, 0);
  EXPECT_DOUBLE_EQ(worldToPixel(p, 42, 42).x, 421);
  EXPECT_DOUBLE_EQ(worldToPixel(p, 42, 42).y, 299);
  EXPECT_DOUBLE_EQ(worldToPixel(p, 0, 0).x, 221.5);
}

TEST(WorldToPixel, WindowIsKeptWhenTheViewportChanges) {
  GraphicsPlane p;
  setWorldWindow(p, 0, 0, 10, 10);
  setViewport(p, 100, 50, 200, 150);
  EXPECT_DOUBLE_EQ(worldToPixel(p, 10, 10).x, 200);
  EXPECT_DOUBLE_EQ(worldToPixel(p, 10, 10).y, 150);
  EXPECT_DOUBLE_EQ(worldToPixel(p, 5, 0).x, 150);
}

TEST(DrawLine, CornersOfTheWindowAreDrawnAndNothingOutsideTheViewport) {
  GraphicsPlane p;
  setViewport(p, 10, 10, 19, 19);
  setWorldWindow(p, 0, 0, 9, 9);
  drawLine(p, -100, 4, 100, 4, 5);  // runs far outside on both sides
  EXPECT_EQ(countColour(p, 5), 10);
  EXPECT_EQ(p.at(10, 14), 5);
  EXPECT_EQ(p.at(19, 14), 5);
  EXPECT_EQ(p.at(9, 14), 0);
  EXPECT_EQ(p.at(20, 14), 0);
  drawLine(p, 0, 0, 9, 9, 3);  // the diagonal reaches both corners
  EXPECT_EQ(p.at(10, 10), 3);
  EXPECT_EQ(p.at(19, 19), 3);
}

TEST(DrawLine, SegmentsOutsideOrNotFiniteDrawNothing) {
  GraphicsPlane p;
  setViewport(p, 0, 0, 9, 9);
  setWorldWindow(p, 0, 0, 9, 9);
  drawLine(p, 20, 0, 30, 9, 4);
  drawLine(p, 0, 0, std::numeric_limits<double>::quiet_NaN(), 5, 4);
  drawLine(p, 1e300, -1e300, -1e300, 1e300, 0);  // huge but finite: clipped, not looped over
  EXPECT_EQ(countColour(p, 4), 0);
}

// Pixels found ahead for a batch and set later give the plane of drawing the
// lines one by one: colours overlapping in order, clipped ends, lines off the
// viewport or not finite, and the batch's viewport kept from when it was made.
TEST(LineBatch, GivesThePlaneOfDrawingEachLineInOrder) {
  const double lines[][5] = {{-50, -50, 50, 50, 2},
                             {-50, 50, 50, -50, 3},
                             {-60, 0, 60, 0.4, 5},
                             {10, 10, 10, 10, 7},
                             {-300, 7, -200, 9, 4},
                             {0, -60, 0.25, 60, 1},
                             {3, 3, 1e300, 4, 6},
                             {-20, 30, 20, 30.5, 2},
                             {-45, -45, -44, -30, 3},
                             // short lines sharing ends, in one colour and in turns of two
                             {5, 5, 5.1, 5.1, 2},
                             {5.1, 5.1, 5.2, 5.3, 2},
                             {5.2, 5.3, 5.2, 5.3, 2},
                             {5.2, 5.3, 5.3, 5.3, 3},
                             {5.3, 5.3, 5.2, 5.3, 2},
                             {5.2, 5.3, 5.2, 5.3, 3},
                             {5.2, 5.3, 5.2, 5.3, 2}};
  GraphicsPlane one, batched;
  for (GraphicsPlane* p : {&one, &batched}) {
    setViewport(*p, 22, 10, 421, 299);
    setWorldWindow(*p, -42, -42, 42, 42);
  }
  LineBatch batch;
  const LineRaster raster(batched);
  setViewport(batched, 0, 0, 639, 399);  // changed after the raster was made
  for (const auto& l : lines) {
    drawLine(one, l[0], l[1], l[2], l[3], int(l[4]));
    raster.add(batch, l[0], l[1], l[2], l[3], int(l[4]));
  }
  drawBatch(batched, batch);
  EXPECT_GT(countColour(one, 2), 100);
  EXPECT_TRUE(one.pixels == batched.pixels);
}

// A batch takes a line's start from the end of the line before it: once
// cleared, it takes nothing from a raster of another window.
TEST(LineBatch, ClearedForgetsTheLastEndOfTheRasterBefore) {
  GraphicsPlane one, batched;
  setWorldWindow(batched, 0, 0, 9, 9);
  LineBatch batch;
  LineRaster(batched).add(batch, 1, 1, 5, 5, 2);
  batch.clear();
  for (GraphicsPlane* p : {&one, &batched}) setWorldWindow(*p, 0, 0, 99, 99);
  drawLine(one, 5, 5, 60, 5, 3);
  LineRaster(batched).add(batch, 5, 5, 60, 5, 3);
  drawBatch(batched, batch);
  EXPECT_GT(countColour(one, 3), 300);  // from x 32 to 388
  EXPECT_TRUE(one.pixels == batched.pixels);
}

// Found by fuzzing: with ends near the single-precision limit the clipped ends
// came out far off the viewport (the clipping's products lose the small
// difference), and the pixel walk ran from there.
TEST(DrawLine, LinesWithEndsNearTheSinglePrecisionLimitStayInTheViewport) {
  GraphicsPlane p;
  setViewport(p, 100, 100, 199, 199);
  setWorldWindow(p, -50, -50, 50, 50);
  const double lines[][4] = {
      {-3.4e38, 5, 3.0e38, 3e37}, {1, -3.4e38, 2, 3.3e38}, {-1e38, -2e38, 3e38, 1e37}, {3.4e38, 0.5, -3.4e38, 0.6}};
  for (const auto& l : lines) drawLine(p, l[0], l[1], l[2], l[3], 6);
  int inside = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (p.at(x, y) != 6) continue;
      EXPECT_TRUE(x >= 100 && x <= 199 && y >= 100 && y <= 199) << x << "," << y;
      ++inside;
    }
  }
  // The nearly level line through the window's middle shows across it.
  EXPECT_GE(inside, 100);
}

TEST(Boxes, OutlineAndFillInPixelCoordinates) {
  GraphicsPlane p;
  drawBox(p, 8, 33, 215, 48, 2);
  EXPECT_EQ(p.at(8, 33), 2);
  EXPECT_EQ(p.at(215, 48), 2);
  EXPECT_EQ(p.at(100, 33), 2);
  EXPECT_EQ(p.at(100, 40), 0);
  fillBox(p, 574, 23, 583, 348, 1);
  EXPECT_EQ(p.at(574, 23), 1);
  EXPECT_EQ(p.at(583, 348), 1);
  EXPECT_EQ(p.at(584, 348), 0);
  EXPECT_EQ(p.at(574, 349), 0);
  fillBox(p, 700, 500, 800, 600, 9);  // wholly off the screen
  EXPECT_EQ(countColour(p, 9), 0);
}

}  // namespace
}  // namespace kolven::platform
