#include "geometry/wireframe.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/ordered_work.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "geometry/visibility.h"

namespace kolven {
namespace {

// Segments per item of the ordered work: enough to outweigh handing an item
// over, few enough for the screen to stay responsive between items.
constexpr int kSegmentsPerItem = 4096;

// The segments of the figure in file order: first along each column (i fixed,
// j rising), then along each row (j fixed, i rising). Items are runs of whole
// columns, then runs of whole rows.
struct SegmentOrder {
  int nx, ny;
  int columnsPerItem, rowsPerItem, columnItems, rowItems;

  SegmentOrder(int pointsX, int pointsY) : nx(pointsX), ny(pointsY) {
    columnsPerItem = std::max(1, kSegmentsPerItem / std::max(1, ny - 1));
    rowsPerItem = std::max(1, kSegmentsPerItem / std::max(1, nx - 1));
    columnItems = (nx + columnsPerItem - 1) / columnsPerItem;
    rowItems = (ny + rowsPerItem - 1) / rowsPerItem;
  }
  int items() const { return columnItems + rowItems; }

  // Calls segment(i1, j1, i2, j2, index) for the segments of one item;
  // index numbers every segment of the figure once.
  template <class F>
  void forItem(int item, F&& segment) const {
    const size_t stride = size_t(ny) + 1;
    if (item < columnItems) {
      const int first = 1 + item * columnsPerItem, last = std::min(nx, first + columnsPerItem - 1);
      for (int i = first; i <= last; ++i)
        for (int j = 1; j <= ny - 1; ++j) segment(i, j, i, j + 1, size_t(i) * stride + j);
      return;
    }
    const size_t rowBase = (size_t(nx) + 1) * stride;
    const int first = 1 + (item - columnItems) * rowsPerItem, last = std::min(ny, first + rowsPerItem - 1);
    for (int j = first; j <= last; ++j)
      for (int i = 1; i <= nx - 1; ++i) segment(i, j, i + 1, j, rowBase + size_t(i) * stride + j);
  }
  size_t segmentIndexes() const { return 2 * (size_t(nx) + 1) * (size_t(ny) + 1); }
};

}  // namespace

void drawWireframe(const FigureContext& figure, FigureSinks& sinks) {
  const int threads = workerCount(figure.threads);
  const int window = std::max(1, 3 * threads);
  const FigureProjection projection = figureProjection(figure.transform, figure.grid, figure.params);
  sinks.start({figure.view, nullptr, window, &projection});
  const HiddenLine mode = hiddenLineOf(figure.params);
  const bool hidden = mode == HiddenLine::Removed;
  if (!hidden && mode != HiddenLine::Drawn) return;

  const SurfaceGrid& grid = figure.grid;
  const SegmentOrder order(grid.pointsX, grid.pointsY);
  std::vector<SegmentStrip> strips(static_cast<size_t>(window));
  const float h = figure.view.heightFactor;
  std::unique_ptr<PreparedRays> rays;
  uint8_t* paths = nullptr;
  if (hidden) {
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
        SegmentStrip& strip = strips[size_t(slot)];
        // Each visible piece of a grid segment, in order.
        auto emit = [&](FigurePoint a, FigurePoint b) { strip.push_back({a, b, colour, SegmentRole::Wire, 0}); };
        if (hidden)
          order.forItem(item, [&](int i1, int j1, int i2, int j2, size_t index) {
            if (touchesHole(i1, j1, i2, j2)) return;
            const VisiblePieces pieces =
                visiblePieces(*rays, figure.visibility, i1, j1, i2, j2, point(i1, j1), point(i2, j2), figure.trim,
                              figure.trimSteps, paths ? paths + index : nullptr);
            for (const auto& [a, b] : pieces)
              emit(projectPoint(figure.transform, a.x, a.y, a.w), projectPoint(figure.transform, b.x, b.y, b.w));
          });
        else
          order.forItem(item, [&](int i1, int j1, int i2, int j2, size_t) {
            if (touchesHole(i1, j1, i2, j2)) return;
            emit({pg.uAt(i1, j1), pg.vAt(i1, j1)}, {pg.uAt(i2, j2), pg.vAt(i2, j2)});
          });
        sinks.form(slot, strip);
      },
      [&](int, int slot) { sinks.take(slot, strips[size_t(slot)]); });
}

}  // namespace kolven
