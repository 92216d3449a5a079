#pragma once
#include <string>

#include "core/parameter_set.h"

// The settings a grid given without a parameter file starts with.
namespace kolven {

// The menu's start values with what a run needs to go through: steps 1,
// normalization and decibels "N", the file-making run with hidden lines, the
// view from azimuth 30 and elevation 30, a height factor and a contour space
// of 1 (fitViewToHeights makes them fit the data); the data file is the grid
// and the base name its own name up to its first ".", as the directory holds it.
void gridStartValues(const std::string& grid, ParameterSet& params);

// Reads the grid as the run will and sets the height factor (item B) so that
// the span of the heights stands about a third of the grid's long side, and
// the contour space (item E) to about a fifteenth of that span (in decibels
// for decibels over the cut-off), each a round
// number (1, 2 or 5 times a power of ten). Keeps them when the heights are
// flat. Throws RunFailure as a run reading the grid would.
void fitViewToHeights(ParameterSet& params, bool heightFactor, bool contourSpace);

}  // namespace kolven
