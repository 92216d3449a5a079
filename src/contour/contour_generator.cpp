#include "contour/contour_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/ordered_work.h"
#include "core/screen_layout.h"
#include "data/conditioning.h"
#include "geometry/view_transform.h"

namespace kolven {
namespace {

constexpr double kNudgeFactor = 0.000001;
// Far beyond any level count a figure can walk; keeps the counts in range.
constexpr double kMaxLevelStep = 1e15;
// The most segments a strip of cells holds before it hands them over.
constexpr size_t kPartSegments = 4096;
// A strip that hands parts over waits for each to be taken, and parts are
// taken in the strips' order: a strip that fills parts holds the strips after
// it back and leaves their workers idle (a 4000 x 4000 contour map ran on
// about one core). So a strip holds about half a part's crossings, as many as
// a sample of the grid's cells has per cell, and from 256 to 8192 cells.
constexpr double kStripCrossings = 2048;
constexpr int64_t kLeastStripCells = 256, kMostStripCells = 8192;
constexpr int kSampledColumns = 64, kSampledRows = 64;

// Levels float(k * spacing) for k = first..last, in that order.
struct LevelRun {
  double spacing = 0;
  int64_t first = 0, last = -1;
  float at(int64_t k) const { return float(double(k) * spacing); }
};

int64_t clampStep(double k, int64_t first, int64_t last) {
  if (!(k > double(first))) return first;  // NaN too
  if (k > double(last)) return last;
  return int64_t(k);
}

// The levels of a run with lo <= level <= hi: a cell whose corners all lie
// outside that band gets every difference of one sign and so no crossing.
// Levels are monotone in k, so they form one range [a, b], found from an
// estimate and corrected on the exactly rounded levels.
bool levelsWithin(const LevelRun& run, float lo, float hi, int64_t& a, int64_t& b) {
  if (run.first > run.last) return false;
  if (run.spacing == 0) {
    a = run.first;
    b = run.last;
    return lo <= 0 && 0 <= hi;
  }
  // Rising levels: a is the first at or above lo, b the last at or below hi.
  // Falling levels: a is the first at or below hi, b the last at or above lo.
  const bool rising = run.spacing > 0;
  const float aBound = rising ? lo : hi;
  const float bBound = rising ? hi : lo;
  auto beforeA = [&](float level) { return rising ? level < aBound : level > aBound; };
  auto beyondB = [&](float level) { return rising ? level > bBound : level < bBound; };
  a = clampStep(std::ceil(double(aBound) / run.spacing), run.first, run.last);
  while (a > run.first && !beforeA(run.at(a - 1))) --a;
  while (a <= run.last && beforeA(run.at(a))) ++a;
  b = clampStep(std::floor(double(bBound) / run.spacing), run.first, run.last);
  while (b < run.last && !beyondB(run.at(b + 1))) ++b;
  while (b >= run.first && beyondB(run.at(b))) --b;
  return a <= b;
}

// Works one strip of cells. The crossing arrays outlive the cells as the
// working storage of the whole figure does.
struct CellWalker {
  const SurfaceGrid& grid;
  const ViewTransform& view;
  double stepX, stepY;
  float nudge;
  LevelRun up, down;
  float px[5] = {}, py[5] = {};

  // The cells from first to end (not included) in walking order, column by
  // column: cell c is (i, j) = (1 + c / cellsY, 1 + c % cellsY). full() is
  // called whenever out holds kPartSegments or more, to take them.
  template <class Full>
  void walk(int64_t first, int64_t end, int cellsY, SegmentStrip& out, Full&& full) {
    for (int i = int(1 + first / cellsY); first < end; ++i) {
      const float x1 = grid.gridX[size_t(i)], x2 = grid.gridX[size_t(i) + 1];
      const int jEnd = int(std::min<int64_t>(end - int64_t(i - 1) * cellsY, cellsY));
      for (int j = int(1 + first % cellsY); j <= jEnd; ++j) {
        float cz[5], lo, hi;
        if (!corners(i, j, cz, lo, hi)) continue;
        const float y1 = grid.gridY[size_t(j)], y2 = grid.gridY[size_t(j) + 1];
        const float cx[5] = {0, x1, x2, x2, x1};
        const float cy[5] = {0, y1, y1, y2, y2};
        // A cell can cross many levels: what it makes is taken in parts.
        levelsIn(lo, hi, [&](const LevelRun& run, int64_t a, int64_t b) {
          for (int64_t k = a; k <= b; ++k) {
            level(cx, cy, cz, run.at(k), out);
            if (out.size() >= kPartSegments) full();
          }
        });
      }
      first = int64_t(i) * cellsY;
    }
  }

  // The corner heights of cell (i, j) from cz[1], round the cell from (i, j),
  // and the lowest and highest of them; false for a cell with a hole at a
  // corner, which no contour crosses.
  bool corners(int i, int j, float (&cz)[5], float& lo, float& hi) const {
    cz[0] = 0, cz[1] = grid.z(i, j), cz[2] = grid.z(i + 1, j), cz[3] = grid.z(i + 1, j + 1), cz[4] = grid.z(i, j + 1);
    if (grid.hasHoles && (std::isnan(cz[1]) || std::isnan(cz[2]) || std::isnan(cz[3]) || std::isnan(cz[4])))
      return false;
    lo = std::min(std::min(cz[1], cz[2]), std::min(cz[3], cz[4]));
    hi = std::max(std::max(cz[1], cz[2]), std::max(cz[3], cz[4]));
    return true;
  }

  // each(run, a, b) for the levels a..b of each run, up then down, that a
  // cell from lo to hi may cross.
  template <class Each>
  void levelsIn(float lo, float hi, Each&& each) const {
    int64_t a, b;
    if (levelsWithin(up, lo, hi, a, b)) each(up, a, b);
    if (levelsWithin(down, lo, hi, a, b)) each(down, a, b);
  }

  // The levels that cross the cells (i, j) of the rows js: those of their
  // level() calls.
  int64_t crossings(int i, const std::vector<int>& js) const {
    int64_t count = 0;
    for (int j : js) {
      float cz[5], lo, hi;
      if (corners(i, j, cz, lo, hi))
        levelsIn(lo, hi, [&](const LevelRun&, int64_t a, int64_t b) { count += b - a + 1; });
    }
    return count;
  }

  void level(const float* cx, const float* cy, const float* cz, float value, SegmentStrip& out) {
    float cd[5];
    for (int q = 1; q <= 4; ++q) {
      cd[q] = float(double(cz[q]) - value);
      if (cd[q] == 0) cd[q] = float(double(cd[q]) - nudge);
    }
    // Two differences of exactly 0 (a flat grid at its own height) make no
    // crossing: the interpolation would divide 0 by 0.
    auto crossed = [&](int p, int q) { return double(cd[p]) * cd[q] <= 0 && (cd[p] != 0 || cd[q] != 0); };
    int n = 0;
    if (crossed(1, 2)) {
      ++n;
      px[n] = float(double(cx[1]) - stepX * cd[1] / (double(cd[2]) - cd[1]));
      py[n] = cy[1];
    }
    if (crossed(2, 3)) {
      ++n;
      px[n] = cx[2];
      py[n] = float(double(cy[2]) - stepY * cd[2] / (double(cd[3]) - cd[2]));
    }
    if (crossed(3, 4)) {
      ++n;
      px[n] = float(double(cx[3]) + stepX * cd[3] / (double(cd[4]) - cd[3]));
      py[n] = cy[3];
    }
    if (crossed(4, 1)) {
      ++n;
      px[n] = cx[4];
      py[n] = float(double(cy[4]) + stepY * cd[4] / (double(cd[1]) - cd[4]));
    }
    if (n < 2) return;
    const int colour = value == 0 ? kZeroLevelColour : value > 0 ? kPositiveLevelColour : kNegativeLevelColour;
    auto segment = [&](int p, int q) {
      out.push_back({projectBasePoint(view, px[p], py[p]), projectBasePoint(view, px[q], py[q]), colour,
                     SegmentRole::Level, value});
    };
    if (n == 2) {
      segment(1, 2);
      return;
    }
    const double r12 = square(double(px[1]) - px[2]) + square(double(py[1]) - py[2]);
    const double r14 = square(double(px[1]) - px[4]) + square(double(py[1]) - py[4]);
    if (r12 > r14) {
      segment(1, 4);
      segment(2, 3);
    } else {
      segment(3, 4);
      segment(1, 2);
    }
  }

  static double square(double v) { return v * v; }
};

// The cells of a strip: see kStripCrossings; and enough strips to keep every
// thread busy, each small enough for the screen to stay responsive and the
// buffers to stay small.
int64_t cellsPerStrip(const CellWalker& walker, int cellsX, int cellsY, int threads) {
  auto spread = [](int count, int most) {
    std::vector<int> at;
    const int n = std::min(count, most);
    for (int k = 0; k < n; ++k) at.push_back(1 + int(int64_t(k) * count / n));
    return at;
  };
  const std::vector<int> rows = spread(cellsY, kSampledRows);
  int64_t sampled = 0, crossed = 0;
  for (int i : spread(cellsX, kSampledColumns)) {
    crossed += walker.crossings(i, rows);
    sampled += int64_t(rows.size());
  }
  const double perCell = double(crossed) / double(sampled);
  const int64_t byCrossings = perCell > 0 ? int64_t(std::min(kStripCrossings / perCell, 1e9)) : kMostStripCells;
  const int64_t cells = int64_t(cellsX) * cellsY;
  return std::max<int64_t>(1,
                           std::min(std::clamp(byCrossings, kLeastStripCells, kMostStripCells), cells / (threads * 8)));
}

int cellCount(int16_t points, int16_t n, int16_t step) {
  // n / step - 1 to the nearest whole number: the last strip of cells can drop out.
  const double cells = std::nearbyint(double(n) / step - 1);
  if (!(cells > 0)) return 0;
  return int(std::min(cells, double(points - 1)));
}

}  // namespace

void generateContours(const FigureContext& figure, FigureSinks& sinks) {
  const SurfaceGrid& grid = figure.grid;
  const ParameterSet& params = figure.params;
  const ViewTransform& view = figure.transform;
  const float nudge = float((double(grid.recordedMax) - grid.recordedMin) * kNudgeFactor);
  const RealAxes axes = figure.realUnits ? realAxes(view, params) : RealAxes{};

  // Without a nudge a cell can find three crossings and reuse the fourth of
  // an earlier cell: then only the one walk in cell order gives the figure.
  const int threads = nudge == 0 ? 1 : workerCount(figure.threads);
  const int window = threads == 1 ? 1 : 4 * threads;
  const FigureProjection projection = figureProjection(figure);
  sinks.start({figure.view, figure.realUnits ? &axes : nullptr, window, &projection});

  if (!figure.realUnits) {
    const float xLast = float(params.nx - params.remainderX - 1);
    const float yLast = float(params.ny - params.remainderY - 1);
    const FigurePoint k1 = projectBasePoint(view, 0, 0), k2 = projectBasePoint(view, 0, yLast);
    const FigurePoint k3 = projectBasePoint(view, xLast, 0), k4 = projectBasePoint(view, xLast, yLast);
    constexpr int c = kContourFrameColour;
    constexpr SegmentRole f = SegmentRole::Frame;
    SegmentStrip frame = {{k1, k2, c, f}, {k3, k4, c, f}, {k1, k3, c, f}, {k2, k4, c, f}};
    sinks.form(0, frame);
    sinks.take(0, frame);
  }

  const double s = figure.contourInterval;
  const LevelRuns runs = levelRuns(grid);
  const double top = std::min(runs.top, kMaxLevelStep);
  const double bottom = std::min(runs.bottom, kMaxLevelStep);
  CellWalker proto{grid, view, double(params.stepX), double(params.stepY), nudge, {}, {}};
  if (top >= 0) proto.up = LevelRun{s, 0, int64_t(top)};
  if (bottom >= 1) proto.down = LevelRun{-s, 1, int64_t(bottom)};

  const int cellsX = cellCount(grid.pointsX, params.nx, params.stepX);
  const int cellsY = cellCount(grid.pointsY, params.ny, params.stepY);
  if (cellsX == 0 || cellsY == 0) return;

  const int64_t cells = int64_t(cellsX) * cellsY;
  const int64_t stripCells = cellsPerStrip(proto, cellsX, cellsY, threads);
  const int strips = int((cells + stripCells - 1) / stripCells);
  std::vector<CellWalker> walkers(size_t(window), proto);
  std::vector<SegmentStrip> parts(static_cast<size_t>(window));
  runInOrder(
      strips, threads, window,
      [&](int strip, int slot, const HandOver& handOver) {
        const int64_t first = int64_t(strip) * stripCells;
        SegmentStrip& part = parts[size_t(slot)];
        walkers[size_t(slot)].walk(first, std::min(first + stripCells, cells), cellsY, part, [&] {
          sinks.form(slot, part);
          handOver();
        });
        sinks.form(slot, part);
      },
      [&](int, int slot) { sinks.take(slot, parts[size_t(slot)]); });
}

}  // namespace kolven
