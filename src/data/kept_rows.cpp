/*
 * Gathers up to 64 consecutive rows in a band, then writes them out column by column, so the
 * caller must fill each row before asking for the next and flush once after the last.
 */
#include "data/kept_rows.h"

#include <cmath>
#include <string>

#include "core/failure_messages.h"

namespace kolven {

namespace {
constexpr int kBandRows = 64;
}

KeptRows::KeptRows(SurfaceGrid& grid) : grid_(grid), band_(size_t(kBandRows) * size_t(grid.pointsX)) {}

float* KeptRows::row(int j) {
  if (held_ == kBandRows) flush();
  if (held_ == 0) first_ = j;
  return &band_[size_t(held_++) * size_t(grid_.pointsX)];
}

void KeptRows::flush() {
  const size_t width = size_t(grid_.pointsX);
  bool holes = false;
  for (int i = 1; i <= grid_.pointsX; ++i) {
    float* column = &grid_.z(i, first_);
    const float* from = &band_[size_t(i - 1)];
    for (int t = 0; t < held_; ++t) {
      const float z = from[size_t(t) * width];
      // Only a NaN differs from itself, so this marks a hole.
      holes |= z != z;
      column[t] = z;
    }
  }
  holes_ |= holes;
  held_ = 0;
}

void refuseValue(int32_t column, int32_t row) {
  throw failure(Failure::GridValueOutOfRange, {std::to_string(column + 1), std::to_string(row + 1)});
}

}  // namespace kolven
