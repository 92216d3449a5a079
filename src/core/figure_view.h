#pragma once
#include <cmath>
#include <cstdint>

namespace kolven {

// The program's degree factor, slightly below pi / 180: the view and the plot
// window both use it, and every figure depends on it.
inline constexpr double kDegree = 0.0174532;

// The figure a file-making run is at; its line-data file and what goes in it.
enum class FigureKind {
  None,       // before the first file-making run
  Wireframe,  // "D": base.XYA
  Contours,   // "C": base.XYC
  HalfSize,   // "DC": base.XYB, wireframe and contours at half size
  TopView,    // "GC": base.XY, contours from above in real units
};

// A point of a figure in its own coordinates: u grows to the right, v upwards.
struct FigurePoint {
  float u, v;
};

// Where a figure stands on its page: the whole page, one of the half-size
// pair (the wireframe in the lower half, the contour map in the upper), or a
// cell of the six-figure overview.
enum class PagePlace { Whole, LowerHalf, UpperHalf, OverviewCell };

// The square of figure coordinates a run's pages show, from lower to upper on
// both axes (the plot window).
struct PageSquare {
  int16_t lower = 0, upper = 0;
};

// What a figure is seen as: its height factor, from which direction, and
// where it stands. Made once from the settings by the run; the settings are
// not read again for these.
struct FigureView {
  float heightFactor = 0;
  float azimuthDeg = 0;
  float elevationDeg = 0;
  PagePlace place = PagePlace::Whole;
  int overviewCell = 0;  // 0 to 5 for PagePlace::OverviewCell: wireframes 0 to 2, contour maps 3 to 5
  PageSquare page{};

  // A point of the figure where it stands on the page: the half-size pair is
  // drawn at half size, shifted by half the page's lower bound, the wireframe
  // down and the contour map up.
  FigurePoint onPage(FigurePoint p) const {
    if (place != PagePlace::LowerHalf && place != PagePlace::UpperHalf) return p;
    const float lift = float(std::nearbyint(double(page.lower) / 2));
    const double shift = place == PagePlace::LowerHalf ? double(lift) : -double(lift);
    return {float(double(p.u) / 2), float(double(float(double(p.v) / 2)) + shift)};
  }
  bool halved() const { return place == PagePlace::LowerHalf || place == PagePlace::UpperHalf; }
};

}  // namespace kolven
