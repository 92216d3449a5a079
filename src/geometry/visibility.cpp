#include "geometry/visibility.h"

// The vector pass is built for x86-64 only, and not at all when the build
// asks for the scalar pass alone (KOLVEN_VECTOR_RAYS off).
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(KOLVEN_NO_VECTOR_RAYS)
#define KOLVEN_HAS_VECTOR_RAYS 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "core/ordered_work.h"
#include "data/conditioning.h"
#include "geometry/heights_ahead.h"
#include "geometry/horizon.h"

namespace kolven {
namespace {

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

float rayTolerance(const SurfaceGrid& grid, float heightFactor) {
  return float((double(grid.recordedMax) - grid.recordedMin) * heightFactor / 10000);
}

// A hole counts as lower than every height: a whole span of the scaled
// heights below the lowest of them (as low as the lowest where that span is
// beyond single precision).
float rayHoleHeight(const SurfaceGrid& grid, float heightFactor) {
  const HeightExtent e = heightExtent(grid);
  const double a = scaleHeight(e.lowest, heightFactor), b = scaleHeight(e.highest, heightFactor);
  const double low = std::min(a, b);
  const float below = float(low - std::max(std::fabs(b - a), 1.0));
  return std::isfinite(below) ? below : float(low);
}

bool evenGridLines(const SurfaceGrid& grid) {
  const double stepX = grid.pointsX >= 2 ? double(grid.gridX[2]) - grid.gridX[1] : 1;
  const double stepY = grid.pointsY >= 2 ? double(grid.gridY[2]) - grid.gridY[1] : 1;
  return ascending(grid.gridX, grid.pointsX) && ascending(grid.gridY, grid.pointsY) &&
         evenlySpaced(grid.gridX, grid.pointsX, stepX) && evenlySpaced(grid.gridY, grid.pointsY, stepY);
}

// A ray that starts on a grid line reaches the line d steps further on at a
// t, and so with t * (across component) and t * r, that depend on d alone:
// one division per figure instead of one per sample, with the same values.
// With an offset of a half, the same for a ray that starts halfway between
// two lines (a segment's midpoint) and meets the next one first.
// Padded by a vector's width less one: the vector pass reads whole vectors
// past the last line (and takes no sample there).
constexpr int kLanes = 4;
struct PassTable {
  std::vector<float> t;
  std::vector<double> across, up;

  void fill(int lineCount, double step, float dirLine, float dirAcross, float r, double offset) {
    const double sign = dirLine > 0 ? 1 : -1;
    t.assign(size_t(lineCount + kLanes - 1), -1.0f);
    across.assign(t.size(), 0.0);
    up.assign(t.size(), 0.0);
    for (int d = 0; d < lineCount; ++d) {
      t[size_t(d)] = float(sign * (d + offset) * step / dirLine);
      across[size_t(d)] = double(t[size_t(d)]) * dirAcross;
      up[size_t(d)] = double(t[size_t(d)]) * r;
    }
  }
};

// The grid lines of one family as a ray crosses them: lines[1..lineCount] are
// the coordinates of the lines (x for the first pass), across[1..acrossCount]
// those along them; dirLine and dirAcross are the ray's components.
struct LineFamily {
  const std::vector<float>* lines = nullptr;
  int lineCount = 0;
  bool sortedLines = false;
  const std::vector<float>* across = nullptr;
  int acrossCount = 0;
  double stepAcross = 1;
  float dirLine = 0, dirAcross = 0;
  const PassTable* table = nullptr;
};

// What the ray tests of one figure read. The scaled heights come from a table
// when there is one, else they are scaled on the fly; both give the same values.
struct RayGrid {
  const SurfaceGrid& grid;
  float heightFactor;
  std::vector<float> scaledTable;
  const float* scaled = nullptr;
  int stride;
  double stepX = 1, stepY = 1;
  bool sortedX = false, sortedY = false;
  float tolerance = 0;
  float p = 0, q = 0, r = 0;
  bool useDirX = false, useDirY = false;
  // For rays from grid points, when the lines are evenly spaced.
  bool tabled = false;
  bool vectorPasses = false;  // tabled passes on the vector units
  PassTable tableX, tableY, halfX, halfY;
  LineFamily xLines, yLines;  // the first pass crosses the x lines, the second the y lines
  LineFamily xHalf, yHalf;    // the same from halfway between two lines

  RayGrid(const SurfaceGrid& g, const ViewTransform& view, float h, const float* table)
      : grid(g), heightFactor(h), scaled(table), stride(g.stride()), p(view.p), q(view.q), r(view.r) {
    if (g.pointsX >= 2) stepX = double(g.gridX[2]) - g.gridX[1];
    if (g.pointsY >= 2) stepY = double(g.gridY[2]) - g.gridY[1];
    sortedX = ascending(g.gridX, g.pointsX);
    sortedY = ascending(g.gridY, g.pointsY);
    tolerance = rayTolerance(g, h);
    useDirX = std::fabs(p) >= kRayDirectionThreshold;
    useDirY = std::fabs(q) >= kRayDirectionThreshold;
    if (g.hasHoles) findHoleHeight();
    findHeightBounds();
    xLines = {&g.gridX, g.pointsX, sortedX, &g.gridY, g.pointsY, stepY, p, q, &tableX};
    yLines = {&g.gridY, g.pointsY, sortedY, &g.gridX, g.pointsX, stepX, q, p, &tableY};
    xHalf = {&g.gridX, g.pointsX, sortedX, &g.gridY, g.pointsY, stepY, p, q, &halfX};
    yHalf = {&g.gridY, g.pointsY, sortedY, &g.gridX, g.pointsX, stepX, q, p, &halfY};
  }

  // The scaled heights in a table of their own, made on the workers.
  void scaleHeights(int threads) {
    scaledTable.resize(grid.heights.size());
    const int columns = grid.pointsX + 1;
    constexpr int kColumnsPerItem = 64;
    const int items = (columns + kColumnsPerItem - 1) / kColumnsPerItem;
    runInOrder(
        items, workerCount(threads), items,
        [&](int item, int) {
          const size_t from = size_t(item) * kColumnsPerItem * size_t(stride);
          const size_t to = std::min(scaledTable.size(), from + size_t(kColumnsPerItem) * size_t(stride));
          if (!grid.hasHoles)
            for (size_t at = from; at < to; ++at) scaledTable[at] = scaleHeight(grid.heights[at], heightFactor);
          else
            for (size_t at = from; at < to; ++at) scaledTable[at] = scaledOrHole(grid.heights[at]);
        },
        [](int, int) {});
    scaled = scaledTable.data();
  }

  // Rays that climb or fall end where the heights ahead of them cannot reach
  // them any more: only with the table of scaled heights, evenly spaced
  // lines and height bounds to widen by.
  HeightsAhead ahead;
  void findHeightsAhead(int threads) {
    if (tabled && scaled && bounded && r != 0 && (useDirX || useDirY)) ahead.build(grid, scaled, p, q, r > 0, threads);
  }

  void tabulate() {
    if (!evenGridLines(grid)) return;
    if (useDirX) tableX.fill(grid.pointsX, stepX, p, q, r, 0);
    if (useDirY) tableY.fill(grid.pointsY, stepY, q, p, r, 0);
    if (useDirX) halfX.fill(grid.pointsX, stepX, p, q, r, 0.5);
    if (useDirY) halfY.fill(grid.pointsY, stepY, q, p, r, 0.5);
    tabled = true;
  }

  void useVectorUnits(RayKernel kernel) {
#ifdef KOLVEN_HAS_VECTOR_RAYS
    vectorPasses = tabled && scaled && kernel == RayKernel::Fastest && __builtin_cpu_supports("avx2");
#else
    (void)kernel;
    vectorPasses = false;
#endif
  }

  float holeHeight = 0;
  void findHoleHeight() { holeHeight = rayHoleHeight(grid, heightFactor); }
  float scaledOrHole(float z) const { return std::isnan(z) ? holeHeight : scaleHeight(z, heightFactor); }

  // Every height a sample can interpolate lies within [floor, ceiling]: the
  // scaled heights' range, widened by more than the interpolation can stray
  // (the cell index is nudged by 1E-5 of a cell) and than rounding can move.
  double floor = 0, ceiling = 0, margin = 0;
  bool bounded = false;
  void findHeightBounds() {
    if (!(tolerance > 0)) return;
    // Scaling keeps the order of the heights (or turns it round for a
    // negative factor), so the extremes of the scaled ones are these.
    const HeightExtent e = heightExtent(grid);
    double low = scaleHeight(e.lowest, heightFactor), high = scaleHeight(e.highest, heightFactor);
    if (low > high) std::swap(low, high);
    if (grid.hasHoles) low = holeHeight;
    if (!(low <= high) || !std::isfinite(high - low)) return;
    margin = 1e-4 * (high - low) + 1e-6 * std::max(std::fabs(low), std::fabs(high));
    floor = low - margin;
    ceiling = high + margin;
    bounded = true;
  }
  // True when, on a ray that climbs (r > 0) or falls (r < 0) from a sample
  // with along-ray height tUp at t, every sample from there on lies beyond
  // the tolerance above (below) the surface: it can change neither the
  // outcome nor what the other pass starts from, once n is 2 or more.
  // The surface a sample interpolates lies within the margin of the heights
  // of its two grid points (as for floor and ceiling), and those are bounded
  // by the heights ahead when there are any, else by the grid's extremes.
  // The guard covers the rounding of f: double sums of these magnitudes, one
  // rounding to single precision; the tolerance is positive when bounded.
  bool clearFromHere(double tUp, float pz, float t, const HeightsAhead::Ray* aheadOfRay) const {
    if (!bounded) return false;
    const double height = tUp + pz;
    const double guard =
        tolerance + 1e-6 * (std::fabs(tUp) + std::fabs(double(pz)) + std::fabs(ceiling) + std::fabs(floor));
    if (r > 0) return height - (aheadOfRay ? double(aheadOfRay->at(t)) + margin : ceiling) >= guard;
    if (r < 0) return (aheadOfRay ? double(aheadOfRay->at(t)) - margin : floor) - height >= guard;
    return false;
  }

  float w(int i, int j) const {
    const size_t at = size_t(i) * stride + j;
    if (scaled) return scaled[at];
    return grid.hasHoles ? scaledOrHole(grid.heights[at]) : scaleHeight(grid.heights[at], heightFactor);
  }
};

namespace {

struct RayState {
  int n = 0;
  float low = kLowStart;
  float high = kHighStart;
  bool hidden(float tolerance) const { return n >= 2 && low <= -tolerance && high >= tolerance; }
};

// Where a pass starts and which way it walks: from the point along the ray
// when the lines are sorted (it may then leave once the ray has left the
// grid), else over every line in index order.
struct PassStart {
  int k = 1, last, step = 1;
  bool mayLeave = false;

  // onLine: the index of the line the point lies on, when known (else 0);
  // the search would find that line.
  PassStart(const LineFamily& family, float pLine, int onLine) : last(family.lineCount) {
    if (!family.sortedLines) return;
    if (onLine > 0) {
      k = onLine;
      if (family.dirLine < 0) {
        last = 1;
        step = -1;
      }
      mayLeave = true;
      return;
    }
    const float* first = family.lines->data() + 1;
    const float* end = first + family.lineCount;
    if (family.dirLine > 0) {
      k = int(std::lower_bound(first, end, pLine) - first) + 1;
    } else {
      k = int(std::upper_bound(first, end, pLine) - first);
      last = 1;
      step = -1;
    }
    mayLeave = true;
  }
};

// One pass over the lines of one family for the point (pLine, pAcross, pz).
// Samples are the same as walking every line in index order; since low and
// high only move outwards and n only grows, the pass stops as soon as the
// point is known to be hidden. Tabled: the point lies on one of the lines and
// the table holds the along-ray values.
template <bool RowLines, bool UnitStep, bool Tabled>
bool rayPass(const RayGrid& g, const LineFamily& family, RayState& st, float pLine, float pAcross, float pz, int onLine,
             const HeightsAhead::Ray* ahead) {
  const std::vector<float>& lines = *family.lines;
  const std::vector<float>& across = *family.across;
  const int acrossCount = family.acrossCount;
  const double lowEdge = across[1];
  const double highEdge = across[size_t(acrossCount)];
  const PassStart pass(family, pLine, onLine);
  const int start = pass.k, last = pass.last, step = pass.step;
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
  for (int k = start; step > 0 ? k <= last : k >= last; k += step) {
    float t;
    double tAcross, tUp;
    if constexpr (Tabled) {
      const size_t d = size_t(step > 0 ? k - start : start - k);
      t = family.table->t[d];
      tAcross = family.table->across[d];
      tUp = family.table->up[d];
    } else {
      t = float((double(lines[size_t(k)]) - pLine) / family.dirLine);
      tAcross = double(t) * family.dirAcross;
      tUp = double(t) * g.r;
    }
    if (t < 0) continue;
    const float s = float(tAcross + pAcross);
    if ((double(s) - lowEdge) * (double(s) - highEdge) >= 0) {
      if (inside && pass.mayLeave) break;
      continue;
    }
    inside = true;
    ++n;
    // Dividing by a step of 1 changes nothing, and costs much of a sample.
    auto perStep = [&](double v) { return UnitStep ? v : v / family.stepAcross; };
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
    if (n >= 2 && pass.mayLeave && g.clearFromHere(tUp, pz, t, ahead)) break;
  }
  keep();
  return false;
}

// The tabled pass, four samples at once: the same arithmetic on each sample
// as rayPass, so the same low, high and n. Lanes that take no sample (behind
// the point, off the grid, past the last line) are masked out; since low and
// high only move outwards, testing for hidden once per four samples finds
// what testing after each finds. The ray leaves the grid once and for all, so
// the pass stops at the first vector after that.
#ifdef KOLVEN_HAS_VECTOR_RAYS
#define KOLVEN_AVX2 __attribute__((target("avx2"), always_inline)) inline
template <bool UnitStep>
KOLVEN_AVX2 __m256d perStep(__m256d v, __m256d stepAcross) {
  return UnitStep ? v : _mm256_div_pd(v, stepAcross);
}
KOLVEN_AVX2 float lowest(__m128 v) {
  v = _mm_min_ps(v, _mm_movehl_ps(v, v));
  return _mm_cvtss_f32(_mm_min_ss(v, _mm_shuffle_ps(v, v, 1)));
}
KOLVEN_AVX2 float highest(__m128 v) {
  v = _mm_max_ps(v, _mm_movehl_ps(v, v));
  return _mm_cvtss_f32(_mm_max_ss(v, _mm_shuffle_ps(v, v, 1)));
}
#undef KOLVEN_AVX2

template <bool RowLines, bool UnitStep>
__attribute__((target("avx2"))) bool vectorPass(const RayGrid& g, const LineFamily& family, RayState& st, float pLine,
                                                float pAcross, float pz, int onLine,
                                                const HeightsAhead::Ray* aheadOfRay) {
  const float* across = family.across->data();
  const int acrossCount = family.acrossCount;
  const PassStart pass(family, pLine, onLine);
  const int start = pass.k, step = pass.step;
  const int count = step > 0 ? pass.last - start + 1 : start - pass.last + 1;
  const PassTable& table = *family.table;
  const float* w = g.scaled;
  const int stride = g.stride;

  const __m256d zero = _mm256_setzero_pd();
  const __m256d lowEdge = _mm256_set1_pd(across[1]);
  const __m256d highEdge = _mm256_set1_pd(across[size_t(acrossCount)]);
  const __m256d acrossAt = _mm256_set1_pd(double(pAcross));
  const __m256d height = _mm256_set1_pd(double(pz));
  const __m256d nudge = _mm256_set1_pd(double(kIndexNudge));
  const __m256d stepAcross = _mm256_set1_pd(family.stepAcross);
  const __m128i lastCell = _mm_set1_epi32(acrossCount);
  const __m128i one = _mm_set1_epi32(1);
  const __m128i laneSteps = _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(step));
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  const __m256d laneOrder = _mm256_setr_pd(0, 1, 2, 3);
  const __m256d passEnd = _mm256_set1_pd(count);

  int n = st.n;
  __m128 low = _mm_set1_ps(st.low), high = _mm_set1_ps(st.high);
  const __m128 lowLimit = _mm_set1_ps(-g.tolerance), highLimit = _mm_set1_ps(g.tolerance);
  bool inside = false;
  for (int d = 0; d < count; d += kLanes) {
    const __m256d t = _mm256_cvtps_pd(_mm_loadu_ps(table.t.data() + d));
    const __m256d tAcross = _mm256_loadu_pd(table.across.data() + d);
    const __m256d tUp = _mm256_loadu_pd(table.up.data() + d);
    const __m256d s = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(tAcross, acrossAt)));
    // Lanes past the pass's last line take no sample.
    const __m256d inPass = _mm256_cmp_pd(_mm256_add_pd(_mm256_set1_pd(d), laneOrder), passEnd, _CMP_LT_OQ);
    const __m256d ahead = _mm256_and_pd(inPass, _mm256_cmp_pd(t, zero, _CMP_NLT_UQ));
    const __m256d onGrid =
        _mm256_cmp_pd(_mm256_mul_pd(_mm256_sub_pd(s, lowEdge), _mm256_sub_pd(s, highEdge)), zero, _CMP_NGE_UQ);
    const __m256d taken = _mm256_and_pd(ahead, onGrid);
    const int takenBits = _mm256_movemask_pd(taken);
    const int leftBits = _mm256_movemask_pd(_mm256_andnot_pd(onGrid, ahead));
    if (takenBits != 0) {
      const __m128i takenLanes = _mm256_cvtpd_epi32(_mm256_and_pd(taken, _mm256_set1_pd(1.0)));
      const __m128i takenMask = _mm_cmpeq_epi32(takenLanes, one);
      __m128i cell =
          _mm256_cvttpd_epi32(_mm256_add_pd(perStep<UnitStep>(_mm256_sub_pd(s, lowEdge), stepAcross), nudge));
      const __m128i belowLast = _mm_xor_si128(_mm_cmpeq_epi32(cell, lastCell), _mm_set1_epi32(-1));
      cell = _mm_blendv_epi8(_mm_sub_epi32(cell, one), cell, belowLast);
      cell = _mm_blendv_epi8(one, cell, takenMask);  // lanes taking no sample read a cell that exists
      const __m128i k = _mm_add_epi32(_mm_set1_epi32(start + step * d), laneSteps);
      __m128i atA = RowLines ? _mm_add_epi32(_mm_mullo_epi32(cell, _mm_set1_epi32(stride)), k)
                             : _mm_add_epi32(_mm_mullo_epi32(k, _mm_set1_epi32(stride)), cell);
      atA = _mm_and_si128(atA, takenMask);
      const __m128i atB = _mm_and_si128(_mm_add_epi32(atA, _mm_set1_epi32(RowLines ? stride : 1)), takenMask);
      const __m256d zA = _mm256_cvtps_pd(_mm_i32gather_ps(w, atA, 4));
      const __m256d zB = _mm256_cvtps_pd(_mm_i32gather_ps(w, atB, 4));
      const __m256d line = _mm256_cvtps_pd(_mm_i32gather_ps(across, cell, 4));
      const __m256d rise = perStep<UnitStep>(_mm256_mul_pd(_mm256_sub_pd(zB, zA), _mm256_sub_pd(s, line)), stepAcross);
      const __m256d hs = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(rise, zA)));
      const __m128 f = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_sub_pd(tUp, hs), height));
      const __m128 takenF = _mm_castsi128_ps(takenMask);
      low = _mm_min_ps(low, _mm_blendv_ps(infinity, f, takenF));
      high = _mm_max_ps(high, _mm_blendv_ps(_mm_sub_ps(_mm_setzero_ps(), infinity), f, takenF));
      n += __builtin_popcount(unsigned(takenBits));
      // Some lane at or below -tolerance is the lowest being so; the same for high.
      if (n >= 2 && _mm_movemask_ps(_mm_cmple_ps(low, lowLimit)) != 0 &&
          _mm_movemask_ps(_mm_cmpge_ps(high, highLimit)) != 0)
        return true;
      // The first lane's sample is the lowest (highest) of the vector and of
      // all that follow.
      if (n >= 2 && g.clearFromHere(table.up[size_t(d)], pz, table.t[size_t(d)], aheadOfRay)) break;
    }
    if (inside && leftBits != 0 && pass.mayLeave) break;
    inside = inside || takenBits != 0;
  }
  st.n = n;
  st.low = lowest(low);
  st.high = highest(high);
  return false;
}
#endif  // KOLVEN_HAS_VECTOR_RAYS

// i, j: the indices of the lines the point lies on (0: not known or none);
// tabled, the families' tables hold the passes from there.
template <bool Tabled>
int rayTest(const RayGrid& g, float px, float py, float pz, int i = 0, int j = 0, const LineFamily* xFamily = nullptr,
            const LineFamily* yFamily = nullptr) {
  RayState st;
  HeightsAhead::Ray aheadOfRay{};
  const HeightsAhead::Ray* ahead = nullptr;
  if (!g.ahead.empty()) {
    aheadOfRay = g.ahead.ray(px, py);
    ahead = &aheadOfRay;
  }
  if (g.useDirX) {
    auto pass = g.stepY == 1 ? rayPass<false, true, Tabled> : rayPass<false, false, Tabled>;
#ifdef KOLVEN_HAS_VECTOR_RAYS
    if (Tabled && g.vectorPasses) pass = g.stepY == 1 ? vectorPass<false, true> : vectorPass<false, false>;
#endif
    if (pass(g, xFamily ? *xFamily : g.xLines, st, px, py, pz, i, ahead)) return -1;
  }
  if (g.useDirY) {
    auto pass = g.stepX == 1 ? rayPass<true, true, Tabled> : rayPass<true, false, Tabled>;
#ifdef KOLVEN_HAS_VECTOR_RAYS
    if (Tabled && g.vectorPasses) pass = g.stepX == 1 ? vectorPass<true, true> : vectorPass<true, false>;
#endif
    if (pass(g, yFamily ? *yFamily : g.yLines, st, py, px, pz, j, ahead)) return -1;
  }
  return st.hidden(g.tolerance) ? -1 : 1;
}

// The ray test of the midpoint m of the grid segment (i1, j1)-(i2, j2), with
// both passes tabled: m lies on the segment's own line and halfway between
// two lines of the other family.
int midpointRayTest(const RayGrid& g, SurfacePoint m, int i1, int j1, int i2, int j2) {
  const int i = std::min(i1, i2), j = std::min(j1, j2);
  if (g.tabled && i1 == i2 && double(m.x) == g.grid.gridX[size_t(i)] &&
      double(m.y) - g.grid.gridY[size_t(j)] == g.stepY / 2)
    return rayTest<true>(g, m.x, m.y, m.w, i, g.q > 0 ? j + 1 : j, &g.xLines, &g.yHalf);
  if (g.tabled && j1 == j2 && double(m.y) == g.grid.gridY[size_t(j)] &&
      double(m.x) - g.grid.gridX[size_t(i)] == g.stepX / 2)
    return rayTest<true>(g, m.x, m.y, m.w, g.p > 0 ? i + 1 : i, j, &g.xHalf, &g.yLines);
  return rayTest<false>(g, m.x, m.y, m.w);
}

}  // namespace

int pointVisibility(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, float px, float py,
                    float pz) {
  return rayTest<false>(RayGrid(grid, view, heightFactor, nullptr), px, py, pz);
}

void computeVisibilityMap(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, VisibilityMap& map,
                          int threads, const Progress& progress, RayKernel kernel, MapMethod method) {
  progress.started();
  computeVisibilityMap(PreparedRays(grid, view, heightFactor, threads, kernel), map, threads, progress, false, method);
}

void computeVisibilityMap(const PreparedRays& rays, VisibilityMap& map, int threads, const Progress& progress,
                          bool startProgress, MapMethod method) {
  const RayGrid& g = rays.grid();
  const SurfaceGrid& grid = g.grid;
  const int nx = grid.pointsX, ny = grid.pointsY;
  map.stride = grid.stride();
  if (startProgress) progress.started();
  const int workers = workerCount(threads);
  // The sweep tells most points at once, in the map's own table; the ray
  // test the rest.
  const bool swept = method == MapMethod::HorizonFirst && g.tabled && g.tolerance > 0 && (g.useDirX || g.useDirY);
  if (swept) {
    SeenSegments seen;
    seen.points.swap(map.flags);
    ViewTransform along;
    along.p = g.p, along.q = g.q, along.r = g.r;
    sweepHorizon(grid, along, g.heightFactor, seen, threads, SweepFinds::Points);
    seen.points.swap(map.flags);
    for (size_t at = 0; at < size_t(map.stride); ++at) map.flags[at] = 1;
    for (int i = 1; i <= nx; ++i) map.flags[size_t(i) * map.stride] = 1;
  } else {
    map.flags.assign(grid.heights.size(), int16_t(1));
  }
  // One column per item; the bar shows i / Nx once column i is done, as far as
  // a point-by-point bar ever gets within that column. The flags need no
  // buffer, so no worker ever waits for the bar to catch up.
  runInOrder(
      nx, workers, nx,
      [&](int item, int) {
        const int i = item + 1;
        for (int j = 1; j <= ny; ++j) {
          const size_t at = size_t(i) * map.stride + j;
          if (swept && map.flags[at] != SeenSegments::kUnsurePoint) continue;
          map.flags[at] = int16_t(g.tabled ? rayTest<true>(g, grid.gridX[i], grid.gridY[j], g.w(i, j), i, j)
                                           : rayTest<false>(g, grid.gridX[i], grid.gridY[j], g.w(i, j), i, j));
        }
      },
      [&](int item, int) { progress.reached(item + 1, ny, nx, ny); });
}

PreparedRays::PreparedRays(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, int threads,
                           RayKernel kernel)
    : rays_(std::make_unique<RayGrid>(grid, view, heightFactor, nullptr)) {
  // Tables of a small grid take less time to fill than to hand to the workers.
  constexpr size_t kCellsForWorkers = size_t(1) << 16;
  const int tableThreads = grid.heights.size() < kCellsForWorkers ? 1 : threads;
  rays_->scaleHeights(tableThreads);
  rays_->tabulate();
  rays_->useVectorUnits(kernel);
  rays_->findHeightsAhead(tableThreads);
}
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
    const bool visible = replay ? (*path >> step & 1) != 0
                                : (step == 0 ? midpointRayTest(rays.grid(), m, i1, j1, i2, j2)
                                             : rayTest<false>(rays.grid(), m.x, m.y, m.w)) > 0;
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

namespace {

// Where, along a segment, the ray test of its points may change. A sample of
// the ray from the point at the fraction l of the way from a to b, on a grid
// line the rays cross, is f(l) = t r + w(l) - hs(s): t, s and w are straight
// in l and the surface hs is straight between the line's grid points, so f is
// straight in l between the fractions where the crossing meets a grid point
// or an edge of the grid. The test's outcome depends only on which samples
// are at or below -T and which at or above T; it can change only where some
// sample crosses one of those, or appears or goes. Those fractions are found
// line by line, in both families of lines, from the segment towards the
// viewer. A family's walk ends where the band of rays leaves the grid or is
// clear of every height still ahead (nothing further can be met), and the
// whole search where every ray of the band is known to be both below and
// above the surface somewhere (all of it hidden).
struct Changes {
  std::vector<double> at;
  bool allHidden = false;
};

void findChanges(const RayGrid& g, int i1, int j1, int i2, int j2, SurfacePoint a, SurfacePoint b, Changes& out) {
  out.at.clear();
  out.allHidden = false;
  const SurfaceGrid& grid = g.grid;
  const double T = g.tolerance;
  bool belowAll = false, aboveAll = false;
  HeightsAhead::Ray aheadA{}, aheadB{};
  const bool ahead = !g.ahead.empty();
  if (ahead) {
    aheadA = g.ahead.ray(a.x, a.y);
    aheadB = g.ahead.ray(b.x, b.y);
  }
  for (const bool xLines : {true, false}) {
    const std::vector<float>& lines = xLines ? grid.gridX : grid.gridY;
    const std::vector<float>& across = xLines ? grid.gridY : grid.gridX;
    const int lineCount = xLines ? grid.pointsX : grid.pointsY, acrossCount = xLines ? grid.pointsY : grid.pointsX;
    const double dirLine = xLines ? g.p : g.q, dirAcross = xLines ? g.q : g.p;
    if (!(xLines ? g.useDirX : g.useDirY) || acrossCount < 2) continue;
    const double aLine = xLines ? a.x : a.y, bLine = xLines ? b.x : b.y;
    const double aAcross = xLines ? a.y : a.x, bAcross = xLines ? b.y : b.x;
    const double stepAcross = double(across[2]) - across[1];
    const double lowEdge = across[1], highEdge = across[size_t(acrossCount)];
    auto w = [&](int k, int c) { return double(xLines ? g.w(k, c) : g.w(c, k)); };
    // Lines ahead of both ends (t > 0 for every point of the segment), and the
    // line through the farther end when the segment runs across the lines.
    const int step = dirLine > 0 ? 1 : -1;
    const int lineA = xLines ? i1 : j1, lineB = xLines ? i2 : j2;
    int k = lineA == lineB ? lineA + step : (step > 0 ? std::max(lineA, lineB) : std::min(lineA, lineB));
    const double perStep = 1 / stepAcross;
    auto below = [&](double f) { return f <= -T; };
    auto above = [&](double f) { return f >= T; };
    for (; k >= 1 && k <= lineCount; k += step) {
      const double line = lines[size_t(k)];
      const double t0 = (line - aLine) / dirLine, t1 = (line - bLine) / dirLine;
      const double s0 = aAcross + t0 * dirAcross, s1 = bAcross + t1 * dirAcross;
      if ((s0 <= lowEdge && s1 <= lowEdge) || (s0 >= highEdge && s1 >= highEdge)) break;
      // f is straight between break points: the ends and the grid points
      // (edges included) the crossing meets between them; a stretch off the
      // grid takes no sample. Walked in the order of l.
      auto value = [&](double l, double under) {
        return (t0 + l * (t1 - t0)) * g.r + (double(a.w) + l * (double(b.w) - a.w)) - under;
      };
      auto surface = [&](double s) {
        const int c = std::clamp(int((s - lowEdge) * perStep) + 1, 1, acrossCount - 1);
        return w(k, c) + (w(k, c + 1) - w(k, c)) * (s - across[size_t(c)]) * perStep;
      };
      bool bandBelow = true, bandAbove = true, wasOn = false;
      double ol = 0, of = value(0, surface(s0)), os = s0;
      auto piece = [&](double l, double f, double sAt) {
        const double mid = (os + sAt) / 2;
        const bool on = mid > lowEdge && mid < highEdge;
        if (!on) {
          bandBelow = bandAbove = false;
          if (wasOn && (below(of) || above(of))) out.at.push_back(ol);
        } else {
          if (!wasOn && ol > 0 && (below(of) || above(of))) out.at.push_back(ol);
          bandBelow = bandBelow && below(of) && below(f);
          bandAbove = bandAbove && above(of) && above(f);
          if (below(of) != below(f)) out.at.push_back(ol + (-T - of) / (f - of) * (l - ol));
          if (above(of) != above(f)) out.at.push_back(ol + (T - of) / (f - of) * (l - ol));
        }
        wasOn = on;
        ol = l;
        of = f;
        os = sAt;
      };
      if (s1 > s0) {
        for (int c = std::max(1, int(std::floor((s0 - lowEdge) * perStep)) + 1); c <= acrossCount; ++c) {
          const double sc = across[size_t(c)];
          if (sc >= s1) break;
          if (sc > s0) piece((sc - s0) / (s1 - s0), value((sc - s0) / (s1 - s0), w(k, c)), sc);
        }
      } else if (s1 < s0) {
        for (int c = std::min(acrossCount, int(std::ceil((s0 - lowEdge) * perStep)) + 1); c >= 1; --c) {
          const double sc = across[size_t(c)];
          if (sc <= s1) break;
          if (sc < s0) piece((sc - s0) / (s1 - s0), value((sc - s0) / (s1 - s0), w(k, c)), sc);
        }
      }
      piece(1, value(1, surface(s1)), s1);
      belowAll = belowAll || bandBelow;
      aboveAll = aboveAll || bandAbove;
      if (belowAll && aboveAll && T > 0) {
        out.allHidden = true;
        return;
      }
      if (g.bounded && g.r != 0) {
        const double up = std::min(t0, t1) * g.r, upHigh = std::max(t0, t1) * g.r;
        const float tf = float(std::min(t0, t1));
        if (g.r > 0 &&
            up + std::min(a.w, b.w) - (ahead ? std::max(aheadA.at(tf), aheadB.at(tf)) + g.margin : g.ceiling) >
                std::fabs(T) + g.margin)
          break;
        if (g.r < 0 &&
            (ahead ? std::min(aheadA.at(tf), aheadB.at(tf)) - g.margin : g.floor) - (upHigh + std::max(a.w, b.w)) >
                std::fabs(T) + g.margin)
          break;
      }
    }
  }
  std::sort(out.at.begin(), out.at.end());
}

}  // namespace

VisiblePieces visiblePieces(const PreparedRays& rays, const VisibilityMap& map, int i1, int j1, int i2, int j2,
                            SurfacePoint a, SurfacePoint b, Trim trim, int trimSteps, uint8_t* path) {
  VisiblePieces out;
  if (trim == Trim::File) {
    if (const auto part = visiblePart(rays, map, i1, j1, i2, j2, a, b, trimSteps, path)) {
      out.pieces[0] = *part;
      out.count = 1;
    }
    return out;
  }
  const RayGrid& g = rays.grid();
  const int16_t fa = map.at(i1, j1), fb = map.at(i2, j2);
  // How near a change found from the samples the ray tests confirm it.
  constexpr double kChangeWidth = 1.0 / (1 << 14);
  thread_local Changes changes;
  thread_local std::vector<double> marks;
  marks.clear();
  marks.push_back(0);
  if (g.tolerance > 0) {
    findChanges(g, i1, j1, i2, j2, a, b, changes);
    if (fa == fb && (changes.at.empty() || (fa < 0 && changes.allHidden))) {
      if (fa > 0) out.pieces[out.count++] = {a, b};
      return out;
    }
    for (double l : changes.at)
      if (l > 0 && l < 1) marks.push_back(l);
  } else {
    // No tolerance to cross (a flat grid, a height factor of 0 or below):
    // the quarters, where the flags differ.
    if (fa == fb) {
      if (fa > 0) out.pieces[out.count++] = {a, b};
      return out;
    }
    for (int k = 1; k < kExactSamples; ++k) marks.push_back(double(k) / kExactSamples);
  }
  marks.push_back(1);
  // The point at the fraction l of the way from a to b, and whether it is seen.
  auto at = [&](double l) { return pointAlong(a, b, l); };
  auto seen = [&](double l) {
    const SurfacePoint m = at(l);
    return rayTest<false>(g, m.x, m.y, m.w) > 0;
  };
  // Between two changes the outcome is the same: tested once in the middle
  // of each stretch; where two stretches differ, the ray test is halved
  // towards the change between their middles.
  bool before = fa > 0;
  double beforeAt = 0;
  bool pieceOpen = before;
  SurfacePoint pieceStart = a;
  const size_t stretches = marks.size() - 1;
  for (size_t k = 0; k < stretches; ++k) {
    const double from = marks[k], to = marks[k + 1];
    if (!(to > from) && k + 1 < stretches) continue;
    const bool last = k + 1 == stretches;
    const double middle = last ? 1.0 : (from + to) / 2;
    const bool now = last ? fb > 0 : seen(middle);
    if (k == 0 && !last) {
      // The first stretch holds a, whose flag is known.
      before = fa > 0;
    }
    if (now != before) {
      // Found where the samples cross, the change lies at from up to the
      // rounding of the ray test: two tests just either side of it confirm
      // that; if they do not, halving finds it.
      double lo = beforeAt, hi = middle;
      const double near = std::min({kChangeWidth, (from - beforeAt) / 2, (middle - from) / 2});
      if (near > 0 && seen(from - near) == before && seen(from + near) == now) {
        lo = from - near;
        hi = from + near;
      } else {
        for (int step = 0; step < kExactHalvings; ++step) {
          const double mid = (lo + hi) / 2;
          (seen(mid) == before ? lo : hi) = mid;
        }
      }
      if (before) {
        if (out.count < kMaxVisiblePieces) out.pieces[out.count++] = {pieceStart, at(lo)};
        pieceOpen = false;
      } else {
        pieceStart = at(hi);
        pieceOpen = true;
      }
    }
    before = now;
    beforeAt = middle;
  }
  if (pieceOpen && out.count < kMaxVisiblePieces)
    out.pieces[out.count++] = {pieceStart, b};  // open only when b is seen
  return out;
}

}  // namespace kolven
