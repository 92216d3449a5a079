#pragma once
// Reads a grid file whole the way a run does, within sizes the fuzzers keep
// small, and checks what a run relies on: a message, or a grid of the file's
// sizes whose every height is finite or a hole.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/run_failure.h"
#include "data/data_reader.h"
#include "data/grid_file.h"
#include "fuzz_check.h"

namespace kolven::fuzz {

inline void readWholeGridFile(const std::string& file) {
  try {
    const std::unique_ptr<GridSource> source = openGridSource(file);
    const GridShape& shape = source->shape();
    FUZZ_REQUIRE(shape.columns >= 1 && shape.columns <= kMaxGridSide);
    FUZZ_REQUIRE(shape.rows >= 1 && shape.rows <= kMaxGridSide);
    FUZZ_REQUIRE(std::isfinite(shape.cellX) && shape.cellX > 0 && std::isfinite(shape.cellY) && shape.cellY > 0);
    FUZZ_REQUIRE(std::isfinite(shape.firstX) && std::isfinite(shape.firstY));
    ParameterSet p;
    p.nx = int16_t(std::min(shape.columns, 256));
    p.ny = int16_t(std::min(shape.rows, 256));
    p.stepX = 1 + shape.columns % 3;
    p.stepY = 1 + shape.rows % 2;
    SurfaceGrid grid;
    prepareSurfaceGrid(p, grid);
    source->readKept(KeptPart{p.nx, p.ny, p.stepX, p.stepY}, grid);
    bool holes = false;
    for (int i = 1; i <= grid.pointsX; ++i)
      for (int j = 1; j <= grid.pointsY; ++j) {
        FUZZ_REQUIRE(!std::isinf(grid.z(i, j)));
        holes |= std::isnan(grid.z(i, j));
      }
    FUZZ_REQUIRE(holes == grid.hasHoles);
  } catch (const RunFailure& refused) {
    FUZZ_REQUIRE(!refused.message.empty() && refused.message.size() <= 38);
  }
}

}  // namespace kolven::fuzz
