/*
 * Checks the plot window computed from a point count and a viewing direction: its integer bounds,
 * their texts and the stretched texts. Both the table and the single tests go through one helper,
 * so a refusal thrown by the computation reaches the test that asked for it. The last test covers
 * bounds that no longer fit sixteen bits.
 */
#include "output/plot_window.h"

#include <gtest/gtest.h>

#include "core/run_failure.h"

namespace kolven {
namespace {

// Only the two angles are set; the rest of the view keeps its defaults. A RunFailure passes
// through to the caller.
PlotWindow windowFor(int16_t nx, float azimuth, float elevation = 30) {
  FigureView view;
  view.azimuthDeg = azimuth;
  view.elevationDeg = elevation;
  PlotWindow w;
  computePlotWindow(nx, view, w);
  return w;
}

struct WindowCase {
  int16_t nx;
  float azimuth, elevation;
  int16_t W, U;
  const char* lowerStretched;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WindowCase.
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << "nx" << c.nx << "_azimuth" << c.azimuth << "_elevation" << c.elevation;
}

class PlotWindowTable : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PlotWindowTable, BoundsAndStretchedText) {
  const WindowCase& c = GetParam();
  const PlotWindow w = windowFor(c.nx, c.azimuth, c.elevation);
  EXPECT_EQ(w.W, c.W);
  EXPECT_EQ(w.U, c.U);
  EXPECT_EQ(w.lowerStretchedText, c.lowerStretched);
  EXPECT_EQ(w.lowerText, std::to_string(c.W));
  EXPECT_EQ(w.upperText, std::to_string(c.U));
}

// The first row works out as 64 / 2 / sin(30) = 64, plus 10 = 74, and 74 / 0.714 = 103.6415. The
// 0.2 and 0.3 degree rows pin where the sine branch starts: 32 / sin(0.3) is about 6111.6, giving
// 6112 + 10 = 6122.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, PlotWindowTable,
    ::testing::Values(WindowCase{64, 30, 30, -74, 74, "-103.6415"}, WindowCase{64, 45, 30, -55, 55, "-77.03082"},
                      WindowCase{64, 90, 30, -42, 42, "-58.82353"}, WindowCase{64, 0, 30, -42, 42, "-58.82353"},
                      WindowCase{64, 0.2f, 30, -42, 42, "-58.82353"},
                      WindowCase{64, 0.3f, 30, -6122, 6122, "-8574.229"},
                      WindowCase{64, 1, 30, -1844, 1844, "-2582.633"}, WindowCase{64, 180, 90, -42, 42, "-58.82353"},
                      // Mirrored azimuth: P and Q swap and are put in order.
                      WindowCase{64, -30, 30, -74, 74, "-103.6415"},
                      // Just above 32.5 and 31.5 in the sine branch.
                      WindowCase{65, 90, 30, -43, 43, "-60.22409"}, WindowCase{63, 90, 30, -42, 42, "-58.82353"},
                      // The top view halves nx itself (-32.5 to -32, half to even);
                      // any other elevation at 180 goes through the cosine.
                      WindowCase{65, 180, 90, -42, 42, "-58.82353"}, WindowCase{65, 180, 30, -43, 43, "-60.22409"},
                      WindowCase{64, 360, 30, -42, 42, "-58.82353"}));

TEST(PlotWindow, StretchedTextsDropTheLeadingBlankOnly) {
  const PlotWindow w = windowFor(64, 30);
  EXPECT_EQ(w.upperStretchedText, "103.6415");
  EXPECT_EQ(w.lowerStretchedText, "-103.6415");
  EXPECT_EQ(w.lowerText, "-74");
  EXPECT_EQ(w.upperText, "74");
}

TEST(PlotWindow, BoundsBeyondSixteenBitsRefuseTheRun) {
  // Close to 0 and 180 degrees the sine is tiny, so the quotient runs into millions, whatever its
  // sign.
  for (float azimuth : {0.3f, 179.7f, -0.3f}) {
    try {
      windowFor(32767, azimuth);
      ADD_FAILURE() << "no refusal at " << azimuth;
    } catch (const RunFailure& f) {
      EXPECT_EQ(f.message, "PLOT WINDOW TOO LARGE");
    }
  }
  // 32767 / 2 / sin(30) is just above 32767, so U would be 32777.
  EXPECT_THROW(windowFor(32767, 30), RunFailure);
  // 16383.5 / sin(45) is about 23169.8, rounded to 23170, plus 10: still within sixteen bits.
  EXPECT_EQ(windowFor(32767, 45).U, 23180);
}

}  // namespace
}  // namespace kolven
