#include "geometry/visibility.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/ordered_work.h"

namespace kolven {
namespace {

constexpr float kDirectionThreshold = 1E-09f;
constexpr float kLowStart = 1.0E+09f;
constexpr float kHighStart = -1.0E+09f;
constexpr float kIndexNudge = 1.00001f;

bool ascending(const std::vector<float>& coords, int count) {
  for (int k = 2; k <= count; ++k)
    if (!(coords[size_t(k)] > coords[size_t(k - 1)])) return false;
  return true;
}

// Lines at exactly coords[1] + (k - 1) * step: then the distance from one line
// to another is exact, and so is everything a ray from a grid line meets.
bool evenlySpaced(const std::vector<float>& coords, int count, double step) {
  for (int k = 1; k <= count; ++k)
    if (double(coords[size_t(k)]) - coords[1] != (k - 1) * step) return false;
  return true;
}

}  // namespace

// A ray that starts on a grid line reaches the line d steps further on at a
// t, and so with t * (across component) and t * r, that depend on d alone:
// one division per figure instead of one per sample, with the same values.
struct PassTable {
  std::vector<float> t;
  std::vector<double> across, up;

  void fill(int lineCount, double step, float dirLine, float dirAcross, float r) {
    const double sign = dirLine > 0 ? 1 : -1;
    t.resize(size_t(lineCount));
    across.resize(size_t(lineCount));
    up.resize(size_t(lineCount));
    for (int d = 0; d < lineCount; ++d) {
      t[size_t(d)] = float(sign * d * step / dirLine);
      across[size_t(d)] = double(t[size_t(d)]) * dirAcross;
      up[size_t(d)] = double(t[size_t(d)]) * r;
    }
  }
};

// What the ray tests of one figure read. The scaled heights come from a table
// when there is one (the map), else they are scaled on the fly; both give the
// same values.
struct RayGrid {
  const SurfaceGrid& grid;
  float heightFactor;
  const float* scaled = nullptr;
  int stride;
  double stepX = 1, stepY = 1;
  bool sortedX = false, sortedY = false;
  float tolerance = 0;
  float p = 0, q = 0, r = 0;
  bool useDirX = false, useDirY = false;
  // For rays from grid points, when the lines are evenly spaced.
  bool tabled = false;
  PassTable tableX, tableY;

  RayGrid(const SurfaceGrid& g, const ViewTransform& view, float h, const float* table)
      : grid(g), heightFactor(h), scaled(table), stride(g.stride()), p(view.p), q(view.q), r(view.r) {
    if (g.pointsX >= 2) stepX = double(g.gridX[2]) - g.gridX[1];
    if (g.pointsY >= 2) stepY = double(g.gridY[2]) - g.gridY[1];
    sortedX = ascending(g.gridX, g.pointsX);
    sortedY = ascending(g.gridY, g.pointsY);
    tolerance = float((double(g.recordedMax) - g.recordedMin) * h / 10000);
    useDirX = std::fabs(p) >= kDirectionThreshold;
    useDirY = std::fabs(q) >= kDirectionThreshold;
  }

  void tabulate() {
    if (!sortedX || !sortedY || !evenlySpaced(grid.gridX, grid.pointsX, stepX) ||
        !evenlySpaced(grid.gridY, grid.pointsY, stepY))
      return;
    if (useDirX) tableX.fill(grid.pointsX, stepX, p, q, r);
    if (useDirY) tableY.fill(grid.pointsY, stepY, q, p, r);
    tabled = true;
  }

  float w(int i, int j) const {
    const size_t at = size_t(i) * stride + j;
    return scaled ? scaled[at] : scaleHeight(grid.heights[at], heightFactor);
  }
};

namespace {

struct RayState {
  int n = 0;
  float low = kLowStart;
  float high = kHighStart;
  bool hidden(float tolerance) const { return n >= 2 && low <= -tolerance && high >= tolerance; }
};

// One pass over the grid lines of one family: lines[1..lineCount] are the
// coordinates of the lines the ray crosses (x for the first pass), across[1..
// acrossCount] those along them. Samples are the same as walking every line in
// index order; since low and high only move outwards and n only grows, the
// pass walks from the point along the ray, leaves it once the ray has left the
// grid, and stops as soon as the point is known to be hidden. Tabled: the
// point lies on one of the lines and the table holds the along-ray values.
template <bool RowLines, bool UnitStep, bool Tabled>
bool rayPass(const RayGrid& g, RayState& st, const PassTable& table, const std::vector<float>& lines,
             int lineCount, bool sortedLines, const std::vector<float>& across, int acrossCount, double stepAcross,
             float dirLine, float dirAcross, float pLine, float pAcross, float pz) {
  const double lowEdge = across[1];
  const double highEdge = across[size_t(acrossCount)];
  int k = 1, last = lineCount, step = 1;
  bool mayLeave = false;
  if (sortedLines) {
    const float* first = lines.data() + 1;
    const float* end = first + lineCount;
    if (dirLine > 0) {
      k = int(std::lower_bound(first, end, pLine) - first) + 1;
    } else {
      k = int(std::upper_bound(first, end, pLine) - first);
      last = 1;
      step = -1;
    }
    mayLeave = true;
  }
  const int start = k;
  // Kept in locals: through the reference every sample would wait on memory.
  int n = st.n;
  float low = st.low, high = st.high;
  const float tolerance = g.tolerance;
  auto keep = [&] {
    st.n = n;
    st.low = low;
    st.high = high;
  };
  bool inside = false;
  for (; step > 0 ? k <= last : k >= last; k += step) {
    float t;
    double tAcross, tUp;
    if constexpr (Tabled) {
      const size_t d = size_t(step > 0 ? k - start : start - k);
      t = table.t[d];
      tAcross = table.across[d];
      tUp = table.up[d];
    } else {
      t = float((double(lines[size_t(k)]) - pLine) / dirLine);
      tAcross = double(t) * dirAcross;
      tUp = double(t) * g.r;
    }
    if (t < 0) continue;
    const float s = float(tAcross + pAcross);
    if ((double(s) - lowEdge) * (double(s) - highEdge) >= 0) {
      if (inside && mayLeave) break;
      continue;
    }
    inside = true;
    ++n;
    // Dividing by a step of 1 changes nothing, and costs much of a sample.
    auto perStep = [&](double v) { return UnitStep ? v : v / stepAcross; };
    // Strictly inside, so positive: truncation is the floor.
    int cell = int(perStep(double(s) - lowEdge) + double(kIndexNudge));
    if (cell == acrossCount) cell = acrossCount - 1;
    const float zA = RowLines ? g.w(cell, k) : g.w(k, cell);
    const float zB = RowLines ? g.w(cell + 1, k) : g.w(k, cell + 1);
    const float hs = float(perStep((double(zB) - zA) * (double(s) - across[size_t(cell)])) + zA);
    const float f = float(tUp - hs + pz);
    if (f < low) low = f;
    if (f > high) high = f;
    if (n >= 2 && low <= -tolerance && high >= tolerance) {
      keep();
      return true;
    }
  }
  keep();
  return false;
}

template <bool Tabled>
int rayTest(const RayGrid& g, float px, float py, float pz) {
  const SurfaceGrid& grid = g.grid;
  RayState st;
  if (g.useDirX) {
    auto pass = g.stepY == 1 ? rayPass<false, true, Tabled> : rayPass<false, false, Tabled>;
    if (pass(g, st, g.tableX, grid.gridX, grid.pointsX, g.sortedX, grid.gridY, grid.pointsY, g.stepY, g.p, g.q, px,
             py, pz))
      return -1;
  }
  if (g.useDirY) {
    auto pass = g.stepX == 1 ? rayPass<true, true, Tabled> : rayPass<true, false, Tabled>;
    if (pass(g, st, g.tableY, grid.gridY, grid.pointsY, g.sortedY, grid.gridX, grid.pointsX, g.stepX, g.q, g.p, py,
             px, pz))
      return -1;
  }
  return st.hidden(g.tolerance) ? -1 : 1;
}

}  // namespace

int pointVisibility(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, float px,
                    float py, float pz) {
  return rayTest<false>(RayGrid(grid, view, heightFactor, nullptr), px, py, pz);
}

void computeVisibilityMap(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor,
                          VisibilityMap& map, int threads, const Progress& progress) {
  const int nx = grid.pointsX, ny = grid.pointsY;
  map.stride = grid.stride();
  map.flags.assign(grid.heights.size(), int16_t(1));
  std::vector<float> scaled(grid.heights.size());
  for (size_t at = 0; at < scaled.size(); ++at) scaled[at] = scaleHeight(grid.heights[at], heightFactor);
  RayGrid g(grid, view, heightFactor, scaled.data());
  g.tabulate();

  progress.started();
  const int workers = workerCount(threads);
  // One column per item; the bar shows i / Nx once column i is done, as far as
  // a point-by-point bar ever gets within that column. The flags need no
  // buffer, so no worker ever waits for the bar to catch up.
  runInOrder(
      nx, workers, nx,
      [&](int item, int) {
        const int i = item + 1;
        for (int j = 1; j <= ny; ++j)
          map.flags[size_t(i) * map.stride + j] =
              int16_t(g.tabled ? rayTest<true>(g, grid.gridX[i], grid.gridY[j], g.w(i, j))
                               : rayTest<false>(g, grid.gridX[i], grid.gridY[j], g.w(i, j)));
      },
      [&](int item, int) { progress.reached(item + 1, ny, nx, ny); });
}

PreparedRays::PreparedRays(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor)
    : rays_(std::make_unique<RayGrid>(grid, view, heightFactor, nullptr)) {}
PreparedRays::~PreparedRays() = default;

std::optional<std::pair<SurfacePoint, SurfacePoint>> visiblePart(const PreparedRays& rays, const VisibilityMap& map,
                                                                  int i1, int j1, int i2, int j2, SurfacePoint a,
                                                                  SurfacePoint b, int trimSteps, uint8_t* path) {
  const int16_t fa = map.at(i1, j1);
  const int16_t fb = map.at(i2, j2);
  if (fa > 0 && fb > 0) return std::pair{a, b};
  if (fa < 0 && fb < 0) return std::nullopt;
  if (fa < 0) std::swap(a, b);
  const SurfacePoint visibleEnd = a;
  // The path: bit k for the k-th midpoint, under a leading 1 at bit trimSteps.
  if (trimSteps < 0 || trimSteps > kMaxRecordedTrimSteps) path = nullptr;
  const bool replay = path && (*path >> trimSteps) == 1;
  unsigned found = 1u << std::max(trimSteps, 0);
  for (int step = 0; step < trimSteps; ++step) {
    const SurfacePoint m{float((double(a.x) + b.x) / 2), float((double(a.y) + b.y) / 2),
                         float((double(a.w) + b.w) / 2)};
    const bool visible = replay ? (*path >> step & 1) != 0 : rayTest<false>(rays.grid(), m.x, m.y, m.w) > 0;
    if (visible) {
      a = m;
      found |= 1u << step;
    } else {
      b = m;
    }
  }
  if (path) *path = uint8_t(found);
  return std::pair{a, visibleEnd};
}

std::optional<std::pair<SurfacePoint, SurfacePoint>> visiblePart(const SurfaceGrid& grid, const ViewTransform& view,
                                                                  float heightFactor, const VisibilityMap& map,
                                                                  int i1, int j1, int i2, int j2, SurfacePoint a,
                                                                  SurfacePoint b, int trimSteps) {
  return visiblePart(PreparedRays(grid, view, heightFactor), map, i1, j1, i2, j2, a, b, trimSteps);
}

}  // namespace kolven
