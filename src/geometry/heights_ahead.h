#pragma once
#include <cstddef>
#include <vector>

#include "data/surface_grid.h"

namespace kolven {

// The highest (for rays that climb) or lowest (for rays that fall) scaled
// height the ray test can still meet on a ray from a point, from some point of
// the ray on. All rays of a view run the same way, (p, q) over the grid, so
// the grid is cut into strips along that way (by the offset of a ray from the
// grid's origin, across it) and each strip into pieces along it; a strip holds
// every grid point near enough to it for a ray sample in it to interpolate
// between, and a piece holds the extreme of its own and every later piece.
//
// What it promises: a ray from (px, py) in the direction (p, q) takes its
// samples where it crosses the grid lines, interpolating between the two grid
// points of the crossed line on either side. For every sample the ray takes
// at a parameter t' >= t (t' as the ray test forms it, in single precision),
// both of those grid points have scaled heights at most (for a climbing ray)
// or at least (for a falling one) ray(px, py).at(t). The reasons, with the
// rounding:
// - The crossing lies within a step of both its grid points along the line
//   (the cell index is nudged by 1E-5 of a cell), and within 5E-7 of the
//   grid's extent of the exact ray (t and s are rounded to single precision
//   once each). So both grid points lie within `reach` of the exact ray's
//   point at the exact parameter: their offsets within reach of the ray's,
//   their distance along at least the ray's less reach.
// - A grid point is entered in every strip whose offsets come within reach of
//   its own, so the strip of the ray's offset holds it.
// - The exact parameters grow along the ray, and the rounded t differs from
//   the exact one by at most 2^-23 of the distance travelled, which is less
//   than the extent; reach exceeds the step by 1E-3 of it and 1E-5 of the
//   extent, more than both roundings and every rounding of the sums in double.
// Grid points with a NaN height are passed over.
class HeightsAhead {
 public:
  // The grid's lines evenly spaced and ascending; scaled holds the scaled
  // heights in the grid's indexing. Empty when the rays do not run over the
  // grid (p and q both 0).
  void build(const SurfaceGrid& grid, const float* scaled, float p, float q, bool climbing, int threads);
  bool empty() const { return table_.empty(); }

  struct Ray {
    const float* strip;
    double first, perT;
    int last;
    float at(float t) const {
      const double piece = first + double(t) * perT;
      const int k = piece > 0 ? (piece < last ? int(piece) : last) : 0;
      return strip[k];
    }
  };
  // Not to be asked when empty.
  Ray ray(float px, float py) const;

 private:
  double offsetX_ = 0, offsetY_ = 0, alongX_ = 0, alongY_ = 0;  // per unit of x and y
  double reach_ = 0, offsetMin_ = 0, alongMin_ = 0, offsetWidth_ = 1, alongWidth_ = 1, perT_ = 0;
  int strips_ = 0, pieces_ = 0;
  std::vector<float> table_;  // strips_ rows of pieces_
};

}  // namespace kolven
