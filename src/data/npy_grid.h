#pragma once
#include <memory>
#include <string>

#include "data/grid_file.h"

namespace kolven {

// A NumPy .npy file of a 2-D array of floats, integers or booleans, either
// byte order, row (C) or column (Fortran) order. Z[row, column] is the point
// at x = column, y = row, as the array is plotted; NaN is a hole.
std::unique_ptr<GridSource> openNpySource(const std::string& name, const std::string& file);

}  // namespace kolven
