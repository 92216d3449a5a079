#pragma once
#include <memory>
#include <string>

#include "data/grid_file.h"

namespace kolven {

// A CSV (comma) or TSV (tab) table of numbers, in one of two layouts:
// - a matrix, rows along Y and columns along X (Z[row, column] at y = row,
//   x = column), optionally with a first row of X coordinates and a first
//   column of Y coordinates (the first row is that when its first cell is
//   empty or no number and the rest are numbers; a first row of names is
//   passed over);
// - three columns X, Y, value, with or without a row of names, whose points
//   form a regular grid in any order.
// An empty cell, NaN or NA, and a point the long table leaves out are
// holes. Coordinates must be evenly spaced; they may run either way and are
// read from the smallest. Blank lines and lines starting with # are passed
// over. The file is read twice, never held whole.
std::unique_ptr<GridSource> openTableSource(const std::string& name, const std::string& file, char separator);

}  // namespace kolven
