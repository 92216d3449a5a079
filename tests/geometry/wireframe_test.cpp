#include "geometry/wireframe.h"

#include <gtest/gtest.h>

#include "core/screen_layout.h"
#include "geometry/figure_rig.h"
#include "geometry/visibility.h"
#include "platform/graphics_plane.h"
#include "platform/platform.h"

namespace kolven {
namespace {

using testing::FigureRig;

// A point line worked by hand: x text, blanks to column 14, y text.
std::string pointLine(const std::string& x, const std::string& y) { return x + std::string(14 - x.size(), ' ') + y; }

// The figure on the rig's screen and, unless only the screen is asked for, in its file.
void draw(FigureRig& rig, const FigureContext& figure, bool toFile = true) {
  FigureSinks sinks = rig.sinks(toFile);
  drawWireframe(figure, sinks);
}

int countColour(const platform::GraphicsPlane& plane, int colour) {
  int n = 0;
  for (uint8_t p : plane.pixels) n += p == colour;
  return n;
}

// Top view of a 2 by 2 grid: u = x - 0.5, v = y - 0.5.
TEST(Wireframe, TwoByTwoGridWritesColumnLinesThenRowLines) {
  FigureRig rig;
  rig.makeGrid(2, 2, [](float x, float y) { return x + 2 * y; });
  rig.look(180, 90);
  rig.openFile();
  draw(rig, rig.figure());
  EXPECT_EQ(rig.file.lineCount(), 12);
  const std::string lo = "-.5 ", hi = " .5 ";
  const std::vector<std::string> expected = {
      pointLine(lo, lo), pointLine(lo, hi), "",  // (1,1)-(1,2)
      pointLine(hi, lo), pointLine(hi, hi), "",  // (2,1)-(2,2)
      pointLine(lo, lo), pointLine(hi, lo), "",  // (1,1)-(2,1)
      pointLine(lo, hi), pointLine(hi, hi), "",  // (1,2)-(2,2)
  };
  EXPECT_EQ(rig.closeAndRead(), expected);
}

// h = nearbyint(-43 / 2) = -22: half size, lifted by h, drawn at (u, -v).
TEST(Wireframe, HalfSizeFigureIsShiftedByHalfTheLowerBound) {
  FigureRig rig;
  rig.seen.page.lower = -43;
  rig.makeGrid(2, 2, [](float, float) { return 0.0f; });
  rig.look(180, 90);
  rig.openFile();
  draw(rig, rig.figure(PagePlace::LowerHalf));
  const std::vector<std::string> lines = rig.closeAndRead();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], pointLine("-.25 ", "-22.25 "));
  EXPECT_EQ(lines[1], pointLine("-.25 ", "-21.75 "));
  // World y = -v = 22: in the lower part of the figure's viewport, not the top.
  EXPECT_EQ(rig.pixelAt(-0.25, -22.0), kWireframeColour);
  const platform::PixelPoint at = platform::worldToPixel(rig.machine.graphics, -0.25, 22.0);
  EXPECT_GT(at.y, 0.75 * fileViewport(0.75f).bottom);
}

struct CountCase {
  int nx, ny;
  int64_t lines;
};

TEST(Wireframe, LineCountsFollowTheGridShape) {
  for (const CountCase c : {CountCase{1, 5, 12}, CountCase{5, 1, 12}, CountCase{1, 1, 0}, CountCase{100, 100, 59400}}) {
    FigureRig rig;
    rig.makeGrid(c.nx, c.ny, [](float x, float y) { return std::sin(x) + y; });
    rig.look(30, 30);
    rig.openFile();
    draw(rig, rig.figure());
    EXPECT_EQ(rig.file.lineCount(), c.lines) << c.nx << " by " << c.ny;
    rig.file.close();
  }
}

// An overview cell: the screen only, in the cell's viewport.
TEST(Wireframe, OverviewCellIsDrawnInItsViewportAndWritesNothing) {
  FigureRig rig;
  rig.makeGrid(5, 5, [](float x, float y) { return x * y; });
  rig.look(30, 30);
  rig.seen.page = {-10, 10};
  rig.seen.overviewCell = 1;
  rig.openFile();
  draw(rig, rig.figure(PagePlace::OverviewCell), false);
  EXPECT_EQ(rig.file.lineCount(), 0);
  EXPECT_GT(countColour(rig.machine.graphics, kWireframeColour), 0);
  const PixelBox cell = overviewViewport(1, 0.75f);
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (rig.machine.graphics.at(x, y) != 0) {
        ASSERT_TRUE(x >= cell.left && x <= cell.right && y >= cell.top && y <= cell.bottom) << x << "," << y;
      }
}

// A ridge across the middle hides part of the far side.
TEST(Wireframe, HiddenLinesDropSegmentsWithBothEndsHidden) {
  FigureRig rig;
  rig.makeGrid(12, 12, [](float, float y) { return y == 4 ? 8.0f : 0.0f; });
  rig.params.hiddenLine = "Y";
  rig.look(0, 20);
  computeVisibilityMap(rig.grid, rig.view, rig.seen.heightFactor, rig.visibility);
  rig.seen.page = {-20, 20};
  int64_t shown = 0;
  int hiddenPoints = 0;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) {
      hiddenPoints += rig.visibility.at(i, j) < 0;
      if (j < 12) shown += rig.visibility.at(i, j) > 0 || rig.visibility.at(i, j + 1) > 0;
      if (i < 12) shown += rig.visibility.at(i, j) > 0 || rig.visibility.at(i + 1, j) > 0;
    }
  ASSERT_GT(hiddenPoints, 0);
  rig.openFile();
  draw(rig, rig.figure());
  EXPECT_EQ(rig.file.lineCount(), 3 * shown);
  EXPECT_LT(shown, 2 * 12 * 11);
  EXPECT_GT(countColour(rig.machine.graphics, kHiddenLineWireframeColour), 0);
  EXPECT_EQ(countColour(rig.machine.graphics, kWireframeColour), 0);
}

// Strips of segments made on many threads give the file and the screen of
// one thread, with hidden lines and without.
TEST(Wireframe, ParallelStripsGiveTheFileAndScreenOfOneThread) {
  for (const char* mode : {"Y", "N"}) {
    auto run = [&](int threads, platform::GraphicsPlane& screen) {
      FigureRig rig;
      rig.makeGrid(150, 131, [](float x, float y) { return 3 * std::sin(x * 0.1f) * std::cos(y * 0.13f); });
      rig.params.hiddenLine = mode;
      rig.look(30, 25, 4);
      computeVisibilityMap(rig.grid, rig.view, 4, rig.visibility);
      rig.seen.page = {-120, 120};
      const std::string name = std::string("STRIPS") + mode + std::to_string(threads);
      rig.openFile(name);
      FigureContext f = rig.figure();
      f.threads = threads;
      FigureSinks sinks = rig.sinks();
      drawWireframe(f, sinks);
      screen = rig.machine.graphics;
      return rig.closeAndRead(name);
    };
    platform::GraphicsPlane oneScreen, manyScreen;
    const std::vector<std::string> one = run(1, oneScreen);
    const std::vector<std::string> many = run(0, manyScreen);
    EXPECT_GT(one.size(), 30000u) << mode;
    EXPECT_TRUE(one == many) << mode;
    EXPECT_TRUE(oneScreen.pixels == manyScreen.pixels) << mode;
  }
}

// The half-size figure replays the trimming the first one kept: the same
// parts, at half size.
TEST(Wireframe, KeptTrimmingGivesTheHalfSizeFigureTheSameParts) {
  auto run = [](bool keep) {
    FigureRig rig;
    rig.makeGrid(40, 40, [](float x, float y) { return 3 * std::sin(x * 0.3f) * std::cos(y * 0.4f); });
    rig.params.hiddenLine = "Y";
    rig.look(30, 25, 4);
    computeVisibilityMap(rig.grid, rig.view, 4, rig.visibility);
    TrimRecord trims;
    FigureSinks screenOnly = rig.sinks(false);
    if (keep) {
      FigureContext first = rig.figure();
      first.trims = &trims;
      drawWireframe(first, screenOnly);
      EXPECT_FALSE(trims.paths.empty());
    }
    const std::string name = keep ? "KEPT" : "FRESH";
    rig.openFile(name);
    FigureContext half = rig.figure(PagePlace::LowerHalf);
    half.trims = keep ? &trims : nullptr;
    FigureSinks sinks = rig.sinks();
    drawWireframe(half, sinks);
    return rig.closeAndRead(name);
  };
  const std::vector<std::string> fresh = run(false);
  EXPECT_GT(fresh.size(), 1000u);
  EXPECT_TRUE(run(true) == fresh);
}

}  // namespace
}  // namespace kolven
