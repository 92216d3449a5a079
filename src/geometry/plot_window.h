#pragma once
#include <cstdint>
#include <string>

#include "core/parameter_set.h"

namespace kolven {

// The square range of figure coordinates every figure of a run shows.
struct PlotWindow {
  int16_t W = 0;  // lower bound
  int16_t U = 0;  // upper bound
  std::string lowerText, upperText;
  std::string lowerStretchedText, upperStretchedText;
};

// From nx, the azimuth and the elevation. Throws RunFailure when a bound does
// not fit in 16 bits.
void computePlotWindow(const ParameterSet& params, PlotWindow& window);

// The world window of the figures: x from W to U, y from -U at the top to -W at
// the bottom, on the current viewport.
void selectFigureWindow(const PlotWindow& window);

}  // namespace kolven
