#pragma once
#include <cstdint>
#include <string>

#include "core/figure_view.h"

namespace kolven {

// The square range of figure coordinates every figure of a run shows.
struct PlotWindow {
  int16_t W = 0;  // lower bound
  int16_t U = 0;  // upper bound
  std::string lowerText, upperText;
  std::string lowerStretchedText, upperStretchedText;
};

// From nx and the view's azimuth and elevation. Throws RunFailure when a bound
// does not fit in 16 bits.
void computePlotWindow(int16_t nx, const FigureView& view, PlotWindow& window);

// The square the window's bounds give the run's pages.
inline PageSquare pageSquare(const PlotWindow& window) { return {window.W, window.U}; }

}  // namespace kolven
