#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/grid_file.h"
#include "data/surface_grid.h"

namespace kolven {

// Rows of kept values as a file holds them (x fastest) put into the grid,
// which holds its columns whole: a band of rows at a time, so that both sides
// are walked in order.
class KeptRows {
 public:
  explicit KeptRows(SurfaceGrid& grid);
  KeptRows(const KeptRows&) = delete;
  KeptRows& operator=(const KeptRows&) = delete;

  // Where the Nx kept values of kept row j go; rows are asked for from 1 upwards.
  float* row(int j);
  // Puts the rows asked for so far into the grid, noting a hole among them.
  void flush();
  // True once a flushed row held a hole (the grid's hasHoles is the caller's
  // to set: bands may be put in on several threads at once).
  bool holes() const { return holes_; }

 private:
  SurfaceGrid& grid_;
  std::vector<float> band_;
  int first_ = 1;  // kept row of band row 0
  int held_ = 0;   // rows in the band
  bool holes_ = false;
};

// A file's value as a height: NaN stays a hole, a value single precision
// cannot hold (or an infinity) refuses the run, naming its column and row
// in the file (from 1, counted from the first corner).
[[noreturn]] void refuseValue(int32_t column, int32_t row);
inline float heightOf(double value, int32_t column, int32_t row) {
  const float height = float(value);
  if (std::isfinite(height) || std::isnan(value)) [[likely]]
    return height;
  refuseValue(column, row);
}

// The file's column and row (from 0) of kept point (i, j).
inline int32_t fileColumn(const KeptPart& part, int i) { return (i - 1) * part.stepX; }
inline int32_t fileRow(const KeptPart& part, int j) { return (j - 1) * part.stepY; }

}  // namespace kolven
