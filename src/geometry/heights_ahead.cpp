/*
 * Turns a grid of scaled heights into a table of running extremes that a ray can query by its
 * parameter t. build fixes the directions and cell sizes, enters the grid points strip by strip in
 * parallel, then sweeps each strip backwards. ray picks the strip for a start point and the
 * position to count pieces from, and Ray::at reads one cell. A Ray points into the table, so it is
 * valid only until the next build.
 */
#include "geometry/heights_ahead.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ordered_work.h"

namespace kolven {
namespace {

// Strips per item of the parallel fill.
constexpr int kStripsPerItem = 16;

}  // namespace

void HeightsAhead::build(const SurfaceGrid& g, const float* scaled, float p, float q, bool climbing, int threads) {
  table_.clear();
  const int nx = g.pointsX, ny = g.pointsY;
  const double length = std::hypot(double(p), double(q));
  // The negated test also catches a NaN length. The table is already cleared, so empty() reports
  // each of these cases.
  if (!(length > 0) || nx < 1 || ny < 1) return;
  alongX_ = p / length;
  alongY_ = q / length;
  offsetX_ = q / length;
  offsetY_ = -p / length;
  const double x0 = g.gridX[1], y0 = g.gridY[1];
  // A single grid line has no spacing; 1 keeps the divisions in span finite.
  const double stepX = nx >= 2 ? double(g.gridX[2]) - x0 : 1;
  const double stepY = ny >= 2 ? double(g.gridY[2]) - y0 : 1;
  const double extent = (double(g.gridX[size_t(nx)]) - x0) + (double(g.gridY[size_t(ny)]) - y0) + 1;
  reach_ = std::max(stepX, stepY) * 1.001 + 1e-5 * extent;
  offsetWidth_ = reach_;
  alongWidth_ = 3 * reach_;
  // Converts t straight to pieces: with length 2 and reach 1 a piece is 3 long, so t = 3 travels 6
  // and crosses 2 pieces.
  perT_ = length / alongWidth_;

  // Both sums are linear in x and y, so their extremes over the grid lie at its corners.
  double offsetLow = INFINITY, offsetHigh = -INFINITY, alongLow = INFINITY, alongHigh = -INFINITY;
  for (double x : {x0, double(g.gridX[size_t(nx)])})
    for (double y : {y0, double(g.gridY[size_t(ny)])}) {
      offsetLow = std::min(offsetLow, x * offsetX_ + y * offsetY_);
      offsetHigh = std::max(offsetHigh, x * offsetX_ + y * offsetY_);
      alongLow = std::min(alongLow, x * alongX_ + y * alongY_);
      alongHigh = std::max(alongHigh, x * alongX_ + y * alongY_);
    }
  offsetMin_ = offsetLow - 2 * reach_;
  alongMin_ = alongLow - reach_;
  strips_ = int((offsetHigh + 2 * reach_ - offsetMin_) / offsetWidth_) + 1;
  pieces_ = int((alongHigh + reach_ - alongMin_) / alongWidth_) + 1;
  // The identity of max or min, so a cell that no point enters leaves the extremes unchanged.
  const float none = climbing ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  table_.assign(size_t(strips_) * size_t(pieces_), none);

  const int stride = g.stride();
  auto fill = [&](int firstStrip, int endStrip) {
    auto enter = [&](int i, int j) {
      const float w = scaled[size_t(i) * size_t(stride) + size_t(j)];
      if (std::isnan(w)) return;
      const double x = g.gridX[size_t(i)], y = g.gridY[size_t(j)];
      const double offset = x * offsetX_ + y * offsetY_;
      // A strip is one reach wide, so a point 5.4 reaches above offsetMin_ goes into strips 4, 5
      // and 6. Clamping to this item's strips keeps parallel items from writing the same cell.
      const int low = std::max(firstStrip, int(std::floor((offset - reach_ - offsetMin_) / offsetWidth_)));
      const int high = std::min(endStrip - 1, int(std::floor((offset + reach_ - offsetMin_) / offsetWidth_)));
      const int piece =
          std::clamp(int(std::floor((x * alongX_ + y * alongY_ - alongMin_) / alongWidth_)), 0, pieces_ - 1);
      for (int s = low; s <= high; ++s) {
        float& cell = table_[size_t(s) * size_t(pieces_) + size_t(piece)];
        cell = climbing ? std::max(cell, w) : std::min(cell, w);
      }
    };
    // Every grid point whose offset lies within twice reach of these strips,
    // found line by line along the axis the strips cross more steeply.
    const double offsetFrom = offsetMin_ + firstStrip * offsetWidth_ - 2 * reach_;
    const double offsetTo = offsetMin_ + endStrip * offsetWidth_ + 2 * reach_;
    auto span = [](double a, double b, double origin, double step, int count) {
      if (a > b) std::swap(a, b);
      // Grid indices start at 1, so the floor already begins early and the + 2 ends late. With
      // origin 0 and step 1, 2.3 to 4.1 gives indices 2 to 7, where 4 and 5 would do; enter drops
      // the surplus.
      const double from = std::floor((a - origin) / step), to = std::ceil((b - origin) / step);
      return std::pair{int(std::max(1.0, from)), int(std::min(double(count), to + 2))};
    };
    // Dividing by the larger component, at least about 0.7 of a unit vector, keeps the ranges
    // short and avoids a zero divisor.
    if (std::fabs(offsetY_) >= std::fabs(offsetX_)) {
      for (int i = 1; i <= nx; ++i) {
        const double x = g.gridX[size_t(i)];
        const auto [from, to] =
            span((offsetFrom - x * offsetX_) / offsetY_, (offsetTo - x * offsetX_) / offsetY_, y0, stepY, ny);
        for (int j = from; j <= to; ++j) enter(i, j);
      }
    } else {
      for (int j = 1; j <= ny; ++j) {
        const double y = g.gridY[size_t(j)];
        const auto [from, to] =
            span((offsetFrom - y * offsetY_) / offsetX_, (offsetTo - y * offsetY_) / offsetX_, x0, stepX, nx);
        for (int i = from; i <= to; ++i) enter(i, j);
      }
    }
    // Each piece takes the extreme of those after it.
    for (int s = firstStrip; s < endStrip; ++s) {
      float* strip = &table_[size_t(s) * size_t(pieces_)];
      // Going backwards makes one pass enough: climbing, 3 7 2 5 becomes 7 7 5 5.
      for (int k = pieces_ - 2; k >= 0; --k)
        strip[k] = climbing ? std::max(strip[k], strip[k + 1]) : std::min(strip[k], strip[k + 1]);
    }
  };
  // Rounded up, so 40 strips make 3 items and the last takes strips 32 to 39.
  const int items = (strips_ + kStripsPerItem - 1) / kStripsPerItem;
  runInOrder(
      items, workerCount(threads), items,
      [&](int item, int) { fill(item * kStripsPerItem, std::min(strips_, (item + 1) * kStripsPerItem)); },
      [](int, int) {});
}

HeightsAhead::Ray HeightsAhead::ray(float px, float py) const {
  const double offset = double(px) * offsetX_ + double(py) * offsetY_;
  const int strip = std::clamp(int(std::floor((offset - offsetMin_) / offsetWidth_)), 0, strips_ - 1);
  // The start is set back by reach because a grid point beside a sample may lie that far behind
  // it.
  return Ray{&table_[size_t(strip) * size_t(pieces_)],
             (double(px) * alongX_ + double(py) * alongY_ - reach_ - alongMin_) / alongWidth_, perT_, pieces_ - 1};
}

}  // namespace kolven
