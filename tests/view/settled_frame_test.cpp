#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app/parameter_file.h"
#include "core/figure_sink.h"
#include "core/screen_layout.h"
#include "platform/graphics_plane.h"
#include "run/generation_driver.h"
#include "view/view_fixture.h"
#include "view/view_screen.h"

namespace kolven::testing {
namespace {

using SettledFrame = ViewFixture;

// The screen of the wireframe figure of a file-making run on V.CFG (with
// --trim exact, or without): its lines, as the run draws them, drawn again on
// a cleared plane in its viewport.
platform::GraphicsPlane runWireframeScreen(Trim trim) {
  ParameterSet params;
  params.parameterFileName = "V.CFG";
  readParameterFile(params);
  applyRefreshDefaults(params);
  LastRun last;
  // The segments of the wireframe figure, with its page.
  struct WireframeSegments final : SegmentSink {
    bool collecting = false;
    std::vector<FigureSegment> segments;
    PageSquare page;
    void start(const FigureStart& figure) override {
      if (collecting) page = figure.view.page;
    }
    void form(int, std::span<const FigureSegment>) override {}
    void take(int, std::span<const FigureSegment> strip) override {
      if (collecting) segments.insert(segments.end(), strip.begin(), strip.end());
    }
  } wireframe;
  RunReports reports;
  reports.figureStarts = [&](FigureKind kind) { wireframe.collecting = kind == FigureKind::Wireframe; };
  RunOutputs outputs;
  outputs.figureSinks.push_back(&wireframe);
  outputs.trim = trim;
  startRun(params, last, reports, outputs);

  // Drawn as the screen draws a figure point (u, v): at (u, -v) in the page's square.
  platform::GraphicsPlane plane;
  const PixelBox box = fileViewport(0.75f);
  platform::setViewport(plane, box.left, box.top, box.right, box.bottom);
  const PageSquare& page = wireframe.page;
  platform::setWorldWindow(plane, page.lower, -page.upper, page.upper, -page.lower);
  for (const FigureSegment& s : wireframe.segments)
    platform::drawLine(plane, s.a.u, -double(s.a.v), s.b.u, -double(s.b.v), s.colour);
  return plane;
}

// Pixels of the figure's viewport that differ.
int differingPixels(const platform::GraphicsPlane& a, const platform::GraphicsPlane& b) {
  const PixelBox box = fileViewport(0.75f);
  int differ = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) differ += a.at(x, y) != b.at(x, y);
  return differ;
}

int inkPixels(const platform::GraphicsPlane& a) {
  int ink = 0;
  for (uint8_t p : a.pixels) ink += p != 0;
  return ink;
}

TEST_F(SettledFrame, IsTheFileMakingRunsWireframeScreen) {
  struct Case {
    int n;
    float azimuth, elevation, height;
    const char* hidden;
    float fromAzimuth, fromElevation;
    const char* keys;  // turn from there to the angles
  };
  const std::vector<Case> cases = {
      {24, 30, 30, 8, "Y", 20, 32, "{Right}{Right}{S-Down}{S-Down}"},
      {40, 120, 90, 8, "Y", 110, 88, "{Right}{Right}{S-Up}{S-Up}"},       // from straight above
      {40, 180, 90, 8, "Y", 170, 88, "{Right}{Right}{S-Up}{S-Up}"},       // the top view: no ray crosses a line
      {40, 200, 20, -8, "Y", 190, 22, "{Right}{Right}{S-Down}{S-Down}"},  // heights turned downward
      {31, 315, 45, 3, "N", 305, 47, "{Right}{S-Down}{S-Down}{Right}"},   // every line drawn
      {31, 10, -30, 6, "Y", 0, -28,
       "C{Right}{Right}{S-Down}C{S-Down}"},  // from below, the contour map on and off again
      {24, 358, 30, 8, "Y", 3, 30, "{Left}{Left}{Right}{S-Left}{S-Right}"},  // across 0
  };
  int fileTrimDiffers = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " at " + std::to_string(c.azimuth) + ", " + std::to_string(c.elevation));
    writeGrid(c.n, c.azimuth, c.elevation, c.height, c.hidden);
    const platform::GraphicsPlane run = runWireframeScreen(Trim::Exact);
    if (differingPixels(runWireframeScreen(Trim::File), run) > 0) ++fileTrimDiffers;
    ASSERT_GT(inkPixels(run), 100);  // near azimuth 0 the plot window is wide and the figure small

    // Opened on the angles.
    state = ProgramState{};
    EXPECT_FALSE(runView(""));
    EXPECT_EQ(differingPixels(machine.graphics, run), 0);

    // Turned there, frame by frame and with the frames between dropped.
    writeGrid(c.n, c.fromAzimuth, c.fromElevation, c.height, c.hidden);
    for (bool waiting : {false, true}) {
      keys.keysWaiting = waiting;
      state = ProgramState{};
      EXPECT_FALSE(runView(c.keys));
      EXPECT_EQ(differingPixels(machine.graphics, run), 0)
          << (waiting ? "frames dropped" : "every frame") << row(kViewStatusRow);
    }
    keys.keysWaiting = false;
  }
  // The frames are exact: a run without --trim exact draws some of them otherwise.
  EXPECT_GT(fileTrimDiffers, 0);
}

// Grids unlike the ridge: noise, a flat one, spikes, a checkerboard, values
// of a million and of a millionth, oblong and as small as 2 by 2, thinned, normalized or in dB, as a data file or as a
// CSV table with coordinates (cells of 1E-4 to 1000) and holes; at any
// angles, axis views, from straight above and below, level.
TEST_F(SettledFrame, IsTheFileMakingRunsScreenOnVariedGrids) {
  std::mt19937 random(20261221);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  int n = 0;  // the grid's points a side, the larger
  const std::vector<std::function<double(int, int)>> surfaces = {
      [&](int i, int j) { return ridgeHeight(i, j, n, 3, 4); },
      [&](int, int) { return uniform(-1, 1); },
      [](int, int) { return 3.25; },
      [&](int, int) { return pick(20) == 0 ? uniform(5, 50) : uniform(0, 0.1); },
      [&](int, int) { return uniform(-1e6, 1e6); },
      [&](int, int) { return uniform(1e-7, 2e-6); },
      [](int i, int j) { return double((i + j) % 2); },
  };
  const float heights[] = {8, 0.5f, -3, 30, 0.001f, 1};
  int inked = 0;
  constexpr int kCases = 80;
  for (int c = 0; c < kCases; ++c) {
    const int nx = 2 + pick(50), ny = 2 + pick(50);
    n = std::max(nx, ny);
    const size_t surface = size_t(pick(int(surfaces.size())));
    std::vector<std::string> values;
    double lowest = INFINITY, highest = -INFINITY;
    for (int i = 0; i < ny * nx; ++i) {
      const double v = surfaces[surface](i / nx, i % nx);
      lowest = std::min(lowest, v), highest = std::max(highest, v);
      char text[32];
      std::snprintf(text, sizeof text, "%.7g", v);
      values.push_back(text);
    }
    const bool table = pick(3) == 0;
    std::string bytes;
    if (table) {
      const double cells[] = {1, 0.1, 1000, 1e-4, 2.5};
      const double cell = cells[pick(5)], first = uniform(-1e3, 1e3);
      const int holeEvery = pick(3) == 0 ? 0 : 3 + pick(30);
      auto coordinate = [&](int k) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", first + k * cell);
        return std::string(text);
      };
      for (int j = 0; j < nx; ++j) bytes += "," + coordinate(j);
      for (int i = 0; i < ny; ++i) {
        bytes += "\n" + coordinate(i);
        for (int j = 0; j < nx; ++j)
          bytes += "," + (holeEvery && pick(holeEvery) == 0 ? "" : values[size_t(i * nx + j)]);
      }
      writeBytes(scratch.path() / "V.CSV", bytes + "\n");
    } else {
      for (int i = 0; i < ny; ++i) {
        for (int j = 0; j < nx; ++j) bytes += values[size_t(i * nx + j)] + " ";
        bytes += "\r\n";
      }
      writeBytes(scratch.path() / "V.DAT", bytes);
    }
    const int stepX = pick(4) == 0 ? 1 + pick(3) : 1, stepY = pick(4) == 0 ? 1 + pick(3) : 1;
    const bool normalized = pick(2) == 0, db = surface != 4 && pick(3) == 0;
    const float height = heights[pick(6)];
    const int azimuth = pick(4) == 0 ? 90 * pick(4) : pick(360);
    int elevation = pick(5) == 0 ? (pick(2) ? 90 : -90) : pick(179) - 89;
    if (pick(8) == 0) elevation = 0;
    const bool hidden = pick(5) != 0;
    // Few enough levels for any of them.
    const double spacing = std::max((highest - lowest) / 5, 10.0);
    char settings[512];
    std::snprintf(settings, sizeof settings,
                  "\"%s\",\"VIEW\",%d,%d,%d,%d,\"%s\",\"%s\",-40,%g,%d,%d,%g,\"S\",\"%s\"\r\n\"Y\",\"X\",1,1,0,0\r\n",
                  table ? "V.CSV" : "V.DAT", ny, nx, stepY, stepX, normalized ? "Y" : "N", db ? "Y" : "N", height,
                  azimuth, elevation, spacing, hidden ? "Y" : "N");
    writeBytes(scratch.path() / "V.CFG", settings);
    SCOPED_TRACE(settings);
    const platform::GraphicsPlane run = runWireframeScreen(Trim::Exact);
    inked += inkPixels(run) > 20;
    state = ProgramState{};
    EXPECT_FALSE(runView(""));
    EXPECT_EQ(differingPixels(machine.graphics, run), 0);
  }
  // The figures are there to compare: a grid seen edge on may leave a line.
  EXPECT_GT(inked, kCases * 9 / 10);
}

}  // namespace
}  // namespace kolven::testing
