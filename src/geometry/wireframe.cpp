#include "geometry/wireframe.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/ordered_work.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "geometry/horizon.h"
#include "geometry/visibility.h"

namespace kolven {
namespace {

// The segments of the figure in file order: first along each column (i fixed,
// j rising), then along each row (j fixed, i rising). Items are runs of whole
// columns, then runs of whole rows.
struct SegmentOrder {
  int nx, ny;
  SegmentNumbering numbering;
  int columnsPerItem, rowsPerItem, columnItems, rowItems;

  SegmentOrder(const SurfaceGrid& grid, int segmentsPerItem) : nx(grid.pointsX), ny(grid.pointsY), numbering(grid) {
    columnsPerItem = std::max(1, segmentsPerItem / std::max(1, ny - 1));
    rowsPerItem = std::max(1, segmentsPerItem / std::max(1, nx - 1));
    columnItems = (nx + columnsPerItem - 1) / columnsPerItem;
    rowItems = (ny + rowsPerItem - 1) / rowsPerItem;
  }
  int items() const { return columnItems + rowItems; }

  // Calls segment(i1, j1, i2, j2, index) for the segments of one item;
  // index is the segment's number. ahead(i, j) is told of a point a row's
  // segments come to later, to fetch what they read of it.
  static constexpr int kRowLookAhead = 16;
  struct NothingAhead {
    void operator()(int, int) const {}
  };
  template <class F, class Ahead = NothingAhead>
  void forItem(int item, F&& segment, Ahead&& ahead = {}) const {
    if (item < columnItems) {
      const int first = 1 + item * columnsPerItem, last = std::min(nx, first + columnsPerItem - 1);
      for (int i = first; i <= last; ++i)
        for (int j = 1; j <= ny - 1; ++j) segment(i, j, i, j + 1, numbering.column(i, j));
      return;
    }
    const int first = 1 + (item - columnItems) * rowsPerItem, last = std::min(ny, first + rowsPerItem - 1);
    for (int j = first; j <= last; ++j)
      for (int i = 1; i <= nx - 1; ++i) {
        // A row's points lie a column apart, where the hardware fetches
        // nothing ahead; the first row of an item brings them in for the rest.
        if (j == first && i + kRowLookAhead <= nx) ahead(i + kRowLookAhead, j);
        segment(i, j, i + 1, j, numbering.row(i, j));
      }
  }
  size_t segmentIndexes() const { return numbering.count(); }
};

}  // namespace

bool wireframeReadsMap(const SurfaceGrid& grid, float heightFactor, Trim trim) {
  return trim != Trim::Exact || !horizonSweepApplies(grid, heightFactor);
}

void drawWireframe(const FigureContext& figure, FigureSinks& sinks) {
  const int threads = workerCount(figure.threads);
  const int window = std::max(1, figure.slotsPerWorker * threads);
  const FigureProjection projection = figureProjection(figure);
  sinks.start({figure.view, nullptr, window, &projection});
  const HiddenLine mode = hiddenLineOf(figure.params);
  const bool hidden = mode == HiddenLine::Removed;
  if (!hidden && mode != HiddenLine::Drawn) return;

  const SurfaceGrid& grid = figure.grid;
  const SegmentOrder order(grid, std::max(1, figure.segmentsPerItem));
  std::vector<SegmentStrip> ownStrips;
  std::vector<SegmentStrip>& strips = figure.strips ? *figure.strips : ownStrips;
  if (strips.size() < size_t(window)) strips.resize(size_t(window));
  for (SegmentStrip& strip : strips) strip.clear();
  const float h = figure.view.heightFactor;
  std::unique_ptr<PreparedRays> rays;
  uint8_t* paths = nullptr;
  // Exact trimming from the sweep where it applies: no map and no ray test.
  const bool swept = hidden && !wireframeReadsMap(grid, h, figure.trim);
  std::unique_ptr<SeenSegments> ownSeen;
  SeenSegments* seen = figure.seen;
  if (swept) {
    if (!seen) seen = (ownSeen = std::make_unique<SeenSegments>()).get();
    sweepHorizon(grid, figure.transform, h, *seen, figure.threads, SweepFinds::Segments, figure.projecting);
  } else if (figure.projecting) {
    figure.projecting->runAlone(threads);
  }
  if (hidden && !swept) {
    rays = std::make_unique<PreparedRays>(grid, figure.transform, h);
    if (figure.trims && figure.trim == Trim::File && figure.trimSteps <= kMaxRecordedTrimSteps) {
      if (figure.trims->paths.size() != order.segmentIndexes()) figure.trims->paths.assign(order.segmentIndexes(), 0);
      paths = figure.trims->paths.data();
    }
  }
  const ProjectedGrid& pg = figure.projected;
  const int colour = hidden ? kHiddenLineWireframeColour : kWireframeColour;
  auto point = [&](int i, int j) { return SurfacePoint{grid.gridX[i], grid.gridY[j], scaleHeight(grid.z(i, j), h)}; };
  // No segment with an end at a hole is drawn.
  const bool holes = grid.hasHoles;
  auto touchesHole = [&](int i1, int j1, int i2, int j2) {
    return holes && (std::isnan(grid.z(i1, j1)) || std::isnan(grid.z(i2, j2)));
  };

  runInOrder(
      order.items(), threads, window,
      [&](int item, int slot) {
        // Filled apart from its neighbours in the list, which other workers fill.
        SegmentStrip strip = std::move(strips[size_t(slot)]);
        // Each visible piece of a grid segment, in order.
        auto emit = [&](FigurePoint a, FigurePoint b) { strip.push_back({a, b, colour, SegmentRole::Wire, 0}); };
        auto project = [&](SurfacePoint p) { return projectPoint(figure.transform, p.x, p.y, p.w); };
        if (swept) {
          // A large grid's frame runs this for millions of segments: its tables
          // are read through pointers taken once, and a segment seen in part
          // goes out of line.
          const uint32_t* codes = seen->codes.data();
          const float *u = pg.u.data(), *v = pg.v.data();
          const size_t stride = size_t(pg.stride);
          auto partly = [&](int i1, int j1, int i2, int j2, uint32_t code) __attribute__((noinline)) {
            const SurfacePoint a = point(i1, j1), b = point(i2, j2);
            const SeenSegments::Partial& part = seen->partials[code - SeenSegments::kPartial];
            for (uint32_t k = 0; k < part.count; ++k) {
              const double* ends = seen->ends.data() + part.first + 2 * k;
              emit(project(pointAlong(a, b, ends[0])), project(pointAlong(a, b, ends[1])));
            }
          };
          order.forItem(
              item,
              [&](int i1, int j1, int i2, int j2, size_t index) __attribute__((always_inline)) {
                const uint32_t code = codes[index];
                if (code == SeenSegments::kHidden || touchesHole(i1, j1, i2, j2)) return;
                // The projected grid holds what projecting the ends gives.
                if (code == SeenSegments::kWhole) {
                  const size_t a = size_t(i1) * stride + size_t(j1), b = size_t(i2) * stride + size_t(j2);
                  return emit({u[a], v[a]}, {u[b], v[b]});
                }
                partly(i1, j1, i2, j2, code);
              },
              [&](int i, int j) {
                const size_t at = size_t(i) * stride + size_t(j);
                __builtin_prefetch(u + at);
                __builtin_prefetch(v + at);
              });
        } else if (hidden)
          order.forItem(item, [&](int i1, int j1, int i2, int j2, size_t index) {
            if (touchesHole(i1, j1, i2, j2)) return;
            const VisiblePieces pieces =
                visiblePieces(*rays, figure.visibility, i1, j1, i2, j2, point(i1, j1), point(i2, j2), figure.trim,
                              figure.trimSteps, paths ? paths + index : nullptr);
            for (const auto& [a, b] : pieces) emit(project(a), project(b));
          });
        else
          order.forItem(item, [&](int i1, int j1, int i2, int j2, size_t) {
            if (touchesHole(i1, j1, i2, j2)) return;
            emit({pg.uAt(i1, j1), pg.vAt(i1, j1)}, {pg.uAt(i2, j2), pg.vAt(i2, j2)});
          });
        sinks.form(slot, strip);
        strips[size_t(slot)] = std::move(strip);
      },
      [&](int, int slot) { sinks.take(slot, strips[size_t(slot)]); });
}

}  // namespace kolven
