#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/surface_grid.h"
#include "geometry/view_transform.h"

namespace kolven {

// How a wireframe numbers its segments: the one along a column from (i, j) to
// (i, j + 1), and the one along a row from (i, j) to (i + 1, j), each in the
// order the figure takes them (column by column, then row by row).
struct SegmentNumbering {
  size_t columnStride, rowStride, rowBase;
  explicit SegmentNumbering(const SurfaceGrid& grid)
      : columnStride(size_t(grid.pointsY) + 1),
        rowStride(size_t(grid.pointsX) + 1),
        rowBase((size_t(grid.pointsX) + 1) * columnStride) {}
  size_t column(int i, int j) const { return size_t(i) * columnStride + size_t(j); }
  size_t row(int i, int j) const { return rowBase + size_t(j) * rowStride + size_t(i); }
  size_t count() const { return 2 * rowBase; }
};

// The seen pieces of every segment of a wireframe, by the ray test's rule
// taken exactly: a point P is hidden when the grid lines ahead of it under its
// ray hold both a point at least the tolerance T above the ray and one at
// least T below it. Along the ray's ground track, with d the distance along
// it and W = w - r d, a point c of the track ahead of P is above the ray by
// W(c) - W(P); so P is hidden when the highest W ahead on its track reaches
// W(P) + T and the lowest W(P) - T. Tracks are told apart by u = q x - p y.
// Sweeping the grid's lines from the one nearest the viewer backwards, the
// highest and lowest W over u of all that was swept (two piecewise-straight
// functions of u) are what lies ahead of the line the sweep comes to, and
// each segment is compared with them piece by piece.
struct SeenSegments {
  // Per segment (by SegmentNumbering): kHidden, kWhole, or kPartial + the
  // index of its entry in partials.
  static constexpr uint32_t kHidden = 0, kWhole = 1, kPartial = 2;
  std::vector<uint32_t> codes;
  struct Partial {
    uint32_t first;  // into ends: from, to, from, to, ... fractions of the way from a to b
    uint32_t count;  // pieces, in order from a to b
  };
  std::vector<Partial> partials;
  std::vector<double> ends;

  // Per grid point (the grid's indexing, as the map's flags), when asked
  // for: kSeenPoint or kHiddenPoint where the sweep tells the ray test's
  // outcome for certain, kUnsurePoint where the rounding of the ray test may
  // decide it (and on the grid's index 0).
  static constexpr int16_t kSeenPoint = 1, kHiddenPoint = -1, kUnsurePoint = 0;
  std::vector<int16_t> points;

  struct Band;  // a worker's share of the sweep, kept to be reused
  std::vector<std::unique_ptr<Band>> bands;
  SeenSegments();
  SeenSegments(const SeenSegments&) = delete;
  SeenSegments& operator=(const SeenSegments&) = delete;
  ~SeenSegments();
};

// Whether sweepHorizon gives the seen pieces for this grid and view: the grid
// lines ascending and evenly spaced and a positive tolerance. Where it does
// not, exact trimming takes the ray test itself along each segment.
bool horizonSweepApplies(const SurfaceGrid& grid, float heightFactor);

// What a sweep finds: the seen pieces of the segments, or the outcome of the
// ray test at the grid points.
enum class SweepFinds { Segments, Points };

// Fills seen for the grid seen through view at the height factor, on threads
// workers (0 for every core); the same for any number of threads. Points: the
// outcome at a grid point is told for certain only where what lies ahead is
// clear of W(P) -+ T by more than the ray test's rounding can move a sample
// (see pointMargin in horizon.cpp), and never for a point whose track runs
// through a corner of the grid (the ray test takes no sample there) or, in a
// view along an axis, lies on the outer line along it.
// beside: work the sweep's workers take up once its bands have all begun.
void sweepHorizon(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, SeenSegments& seen,
                  int threads = 0, SweepFinds finds = SweepFinds::Segments, const WorkBeside* beside = nullptr);

}  // namespace kolven
