#pragma once
#include <functional>

#include "core/parameter_set.h"
#include "data/conditioning.h"
#include "data/data_reader.h"
#include "data/surface_grid.h"

namespace kolven::testing {

// A grid as a run holds it after reading, without a data file: the reader's
// grid for the settings' counts and steps, heights z(x, y) at the kept grid
// positions, extremes and level steps for params.contourSpacing, and the
// remainders the run works out.
inline void makeSurfaceGrid(ParameterSet& params, SurfaceGrid& grid, const std::function<float(float, float)>& z) {
  setRemainders(params);
  prepareSurfaceGrid(params, grid);
  for (int i = 1; i <= grid.pointsX; ++i)
    for (int j = 1; j <= grid.pointsY; ++j) grid.z(i, j) = z(grid.gridX[i], grid.gridY[j]);
  recordExtremes(grid);
  recordLevelSteps(grid, params.contourSpacing);
}

}  // namespace kolven::testing
