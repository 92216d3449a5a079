#pragma once
#include "app/parameter_set.h"
#include "data/surface_grid.h"

namespace kolven {

// Reads the data file into the grid, keeps every step-th column and row, records
// the extremes and level steps, conditions the heights, and writes the status
// line and the level-step lines on the screen. Throws RunFailure for a file that
// cannot be read, ends early, or settings the run cannot divide by.
void loadSurfaceGrid(const ParameterSet& params, SurfaceGrid& grid);

}  // namespace kolven
