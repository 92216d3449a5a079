#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kolven::testing
