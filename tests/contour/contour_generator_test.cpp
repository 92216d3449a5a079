#include "contour/contour_generator.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/screen_layout.h"
#include "geometry/figure_rig.h"
#include "platform/graphics_plane.h"
#include "platform/platform.h"
#include "platform/presenter.h"
#include "platform/stop_signal.h"
#include "support/stop_after.h"

namespace kolven {
namespace {

using testing::FigureRig;
using testing::StopAfter;

std::string pointLine(const std::string& x, const std::string& y) { return x + std::string(14 - x.size(), ' ') + y; }

// The figure on the rig's screen and, unless only the screen is asked for, in its file.
void draw(FigureRig& rig, const FigureContext& figure, bool toFile = true) {
  FigureSinks sinks = rig.sinks(toFile);
  generateContours(figure, sinks);
}

// The frame of a 2 by 2 grid in the top view: corners at u, v = +-0.5.
std::vector<std::string> unitFrame() {
  const std::string lo = "-.5 ", hi = " .5 ";
  return {pointLine(lo, lo), pointLine(lo, hi), "", pointLine(hi, lo), pointLine(hi, hi), "",
          pointLine(lo, lo), pointLine(hi, lo), "", pointLine(lo, hi), pointLine(hi, hi), ""};
}

// A 2 by 2 grid (one cell) with the given corner heights, in the top view,
// contour spacing 10 so that only the level 0 is walked.
void oneCell(FigureRig& rig, float z1, float z2, float z3, float z4) {
  rig.params.contourSpacing = 10;
  rig.makeGrid(2, 2, [=](float x, float y) { return x == 0 ? (y == 0 ? z1 : z4) : (y == 0 ? z2 : z3); });
  rig.look(180, 90);
}

TEST(Contours, OneCellWithOneCrossingWritesFrameThenSegment) {
  FigureRig rig;
  oneCell(rig, -1, 1, 1, -1);  // level 0 crosses at x = 0.5
  rig.openFile();
  draw(rig, rig.figure());
  EXPECT_EQ(rig.file.lineCount(), 15);
  std::vector<std::string> expected = unitFrame();
  for (const std::string& line : {pointLine(" 0 ", "-.5 "), pointLine(" 0 ", " .5 "), std::string()})
    expected.push_back(line);
  EXPECT_EQ(rig.closeAndRead(), expected);
}

// h = nearbyint(-155 / 2) = -78: half scale, lowered by h.
TEST(Contours, HalfSizeFigureIsShiftedAgainstTheWireframe) {
  FigureRig rig;
  rig.seen.page.lower = -155;
  oneCell(rig, -1, 1, 1, -1);
  rig.openFile();
  draw(rig, rig.figure(PagePlace::UpperHalf));
  const std::vector<std::string> lines = rig.closeAndRead();
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], pointLine("-.25 ", " 77.75 "));
  EXPECT_EQ(lines[1], pointLine("-.25 ", " 78.25 "));
  EXPECT_EQ(lines[12], pointLine(" 0 ", " 77.75 "));
  EXPECT_EQ(lines[13], pointLine(" 0 ", " 78.25 "));
}

struct SaddleCase {
  float z[4];
  std::vector<std::string> segments;
};

TEST(Contours, SaddleJoinsTheBottomCrossingToTheNearerSide) {
  const std::string z = " 0 ", lo = "-.5 ", hi = " .5 ", q = "-.25 ", Q = " .25 ";
  const SaddleCase cases[] = {
      // r12 = r14: 3-4, then 1-2.
      {{1, -1, 1, -1}, {pointLine(z, hi), pointLine(lo, z), "", pointLine(z, lo), pointLine(hi, z), ""}},
      // r12 > r14: 1-4, then 2-3.
      {{1, -1, 1, -3}, {pointLine(z, lo), pointLine(lo, q), "", pointLine(hi, z), pointLine(Q, hi), ""}},
      // r12 < r14: 3-4, then 1-2.
      {{1, -1, 3, -1}, {pointLine(q, hi), pointLine(lo, z), "", pointLine(z, lo), pointLine(hi, q), ""}},
  };
  for (const SaddleCase& c : cases) {
    FigureRig rig;
    oneCell(rig, c.z[0], c.z[1], c.z[2], c.z[3]);
    rig.openFile();
    draw(rig, rig.figure());
    std::vector<std::string> lines = rig.closeAndRead();
    ASSERT_EQ(lines.size(), 18u);
    lines.erase(lines.begin(), lines.begin() + 12);
    EXPECT_EQ(lines, c.segments) << c.z[0] << c.z[1] << c.z[2] << c.z[3];
  }
}

// z = 5x - 2.5, spacing 1: T = 2, B = -3, so the levels 0, 1, 2, -1, -2 in this
// order, crossing at x = (level + 2.5) / 5; -3 is not used.
TEST(Contours, LevelsRunFromZeroUpwardsThenDownwardsWithTheirColours) {
  FigureRig rig;
  rig.makeGrid(2, 2, [](float x, float) { return 5 * x - 2.5f; });
  rig.look(180, 90);
  rig.seen.page = {-1, 1};
  rig.openFile();
  draw(rig, rig.figure());
  const std::vector<std::string> lines = rig.closeAndRead();
  ASSERT_EQ(lines.size(), 12u + 15u);
  const double levels[] = {0, 1, 2, -1, -2};
  const int colours[] = {kZeroLevelColour, kPositiveLevelColour, kPositiveLevelColour, kNegativeLevelColour,
                         kNegativeLevelColour};
  for (int k = 0; k < 5; ++k) {
    const double u = (levels[k] + 2.5) / 5 - 0.5;
    EXPECT_NEAR(std::stod(lines[12 + 3 * k]), u, 1e-6) << k;
    EXPECT_EQ(rig.pixelAt(u, 0.1), colours[k]) << k;
  }
}

struct CellsCase {
  int nx, step, cells;
};

// One segment per cell along x: the last strip of cells can be left out.
TEST(Contours, CellCountAlongXRoundsHalvesToEven) {
  for (const CellsCase c : {CellsCase{100, 3, 32}, CellsCase{101, 2, 50}, CellsCase{103, 2, 50}}) {
    FigureRig rig;
    rig.params.stepX = int16_t(c.step);
    rig.params.contourSpacing = 10;
    rig.makeGrid(c.nx, 2, [](float, float y) { return y - 0.5f; });
    rig.look(30, 30);
    rig.openFile();
    draw(rig, rig.figure());
    EXPECT_EQ(rig.file.lineCount(), 12 + 3 * c.cells) << c.nx << "/" << c.step;
    rig.file.close();
  }
}

// Top view, rate 0.5 and origin 100: the crossing at x = 10 is written as 105.
TEST(Contours, RealWorldFigureHasNoFrameAndScaledCoordinates) {
  FigureRig rig;
  rig.params.stepX = 4;
  rig.params.contourSpacing = 100;
  rig.params.reducedRateX = 0.5f;
  rig.params.realX0 = 100;
  rig.makeGrid(21, 2, [](float x, float) { return (x - 10) / 2; });
  rig.look(180, 90);
  rig.openFile();
  draw(rig, rig.figure(PagePlace::Whole, true));
  const std::vector<std::string> expected = {pointLine(" 105 ", " 0 "), pointLine(" 105 ", " 1 "), ""};
  EXPECT_EQ(rig.closeAndRead(), expected);
}

// Every difference 0 at the level of a flat grid: no crossing, no NaN.
TEST(Contours, FlatGridGivesTheFrameOnly) {
  for (float height : {0.0f, 3.0f}) {
    FigureRig rig;
    rig.makeGrid(2, 2, [=](float, float) { return height; });
    rig.look(180, 90);
    rig.seen.page = {-1, 1};
    rig.openFile();
    draw(rig, rig.figure());
    EXPECT_EQ(rig.closeAndRead(), unitFrame()) << height;
    for (uint8_t p : rig.machine.graphics.pixels) ASSERT_TRUE(p == 0 || p == 6);
  }
}

TEST(Contours, OverviewCellDrawsFrameAndSegmentsAndWritesNothing) {
  FigureRig rig;
  oneCell(rig, -1, 1, 1, -1);
  rig.seen.page = {-1, 1};
  rig.seen.overviewCell = 4;
  rig.openFile();
  draw(rig, rig.figure(PagePlace::OverviewCell), false);
  EXPECT_EQ(rig.file.lineCount(), 0);
  EXPECT_EQ(rig.pixelAt(0, 0.1), kZeroLevelColour);  // the segment at u = 0
  EXPECT_EQ(rig.pixelAt(-0.5, 0.1), kContourFrameColour);
  const PixelBox cell = overviewViewport(4, 0.75f);
  const platform::PixelPoint centre = platform::worldToPixel(rig.machine.graphics, 0, 0);
  EXPECT_NEAR(centre.x, (cell.left + cell.right) / 2.0, 1);
  EXPECT_NEAR(centre.y, (cell.top + cell.bottom) / 2.0, 1);
}

// Spacing 1: a level in about one cell of ten; 0.05: about two in every cell,
// where the strips of the walk are cut short, most of them within a column.
TEST(Contours, ParallelWalkGivesTheSameFileAndScreenAsTheSerialOne) {
  for (const float spacing : {1.0f, 0.05f}) {
    auto run = [spacing](int threads, platform::GraphicsPlane& screen) {
      FigureRig rig;
      rig.params.contourSpacing = spacing;
      rig.makeGrid(300, 280, [](float x, float y) {
        return 6 * std::sin(x * 0.02f) * std::cos(y * 0.03f) + 4 * std::sin((x + y) * 0.01f);
      });
      rig.look(30, 30);
      rig.seen.page = {-220, 220};
      rig.openFile("PARALLEL" + std::to_string(threads));
      FigureContext f = rig.figure();
      f.threads = threads;
      draw(rig, f);
      screen = rig.machine.graphics;
      return rig.closeAndRead("PARALLEL" + std::to_string(threads));
    };
    platform::GraphicsPlane serialScreen, parallelScreen;
    const std::vector<std::string> serial = run(1, serialScreen);
    const std::vector<std::string> parallel = run(0, parallelScreen);
    EXPECT_GT(serial.size(), spacing < 1 ? 300000u : 3000u) << spacing;
    EXPECT_TRUE(serial == parallel) << spacing;
    EXPECT_TRUE(serialScreen.pixels == parallelScreen.pixels) << spacing;
  }
}

// One cell across 30000 levels makes far more segments than a strip holds
// at once: they come in parts, in order, and F10 stops the walk in its midst.
TEST(Contours, CellOfManyLevelsIsWalkedInPartsAndStopsOnF10) {
  auto steepCell = [](FigureRig& rig) {
    rig.params.contourSpacing = 1;
    rig.makeGrid(2, 3, [](float x, float y) { return x * 30000.5f + y * 0.25f; });
    rig.look(180, 90);
    rig.seen.page = {-1, 1};
  };
  std::vector<std::string> serial;
  for (int threads : {1, 0}) {
    FigureRig rig;
    steepCell(rig);
    const std::string name = "STEEP" + std::to_string(threads);
    rig.openFile(name);
    FigureContext f = rig.figure();
    f.threads = threads;
    draw(rig, f);
    const std::vector<std::string> lines = rig.closeAndRead(name);
    // The frame, then about 30000 levels in each of the two cells.
    ASSERT_GT(lines.size(), size_t(3 * (4 + 2 * 30000))) << threads;
    if (threads == 1) serial = lines;
    EXPECT_TRUE(lines == serial) << threads;

    FigureRig stopped;
    steepCell(stopped);
    StopAfter stop(3);
    stopped.machine.presenter = &stop;
    stopped.openFile(name + "S");
    FigureContext g = stopped.figure();
    g.threads = threads;
    EXPECT_THROW(draw(stopped, g), platform::StopSignal) << threads;
    stopped.machine.presenter = nullptr;
    EXPECT_LT(stopped.closeAndRead(name + "S").size(), lines.size() / 2) << threads;
  }
}

}  // namespace
}  // namespace kolven
