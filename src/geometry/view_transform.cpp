/*
 * Turns grid points into figure coordinates by taking each relative to the grid's centre and
 * projecting it onto two screen axes. setViewTransform has to come first, since the other
 * functions read the axes and centre it stores in ViewTransform. projectionWork splits the grid
 * into blocks of columns that fill ProjectedGrid independently, and computeView runs both steps in
 * one call. realAxes and figureProjection pass the same transform on in other forms.
 */
#include "geometry/view_transform.h"

#include <algorithm>
#include <cmath>

#include "core/ordered_work.h"
#include "data/conditioning.h"

namespace kolven {

// w must already carry the height factor. projectionWork repeats these sums term by term in the
// same order, so a change here has to be made there too.
FigurePoint projectPoint(const ViewTransform& view, float x, float y, float w) {
  const double dx = double(x) - view.xc;
  const double dy = double(y) - view.yc;
  return {float(dx * view.a + dy * view.b), float(dx * view.c + dy * view.d + double(w) * view.e)};
}

FigurePoint projectBasePoint(const ViewTransform& view, float x, float y) {
  const double dx = double(x) - view.xc;
  const double dy = double(y) - view.yc;
  return {float(dx * view.a + dy * view.b), float(dx * view.c + dy * view.d)};
}

void setViewTransform(const FigureView& seen, const SurfaceGrid& grid, ViewTransform& view) {
  const int nx = grid.pointsX;
  const int ny = grid.pointsY;
  // Indices run from 1, so lines at 1 to 100 put the centre at 50.5.
  view.xc = float((double(grid.gridX[1]) + grid.gridX[nx]) / 2);
  view.yc = float((double(grid.gridY[1]) + grid.gridY[ny]) / 2);

  const float azimuth = seen.azimuthDeg;
  const float elevation = seen.elevationDeg;
  // Only exactly 180 and 90 take the other branch; computed sines and cosines would leave tiny
  // remainders where 0 is needed.
  if (azimuth != 180.0f || elevation != 90.0f) {
    view.sinA = float(std::sin(double(azimuth) * kDegree));
    view.cosA = float(std::cos(double(azimuth) * kDegree));
    view.sinE = float(std::sin(double(elevation) * kDegree));
    view.cosE = float(std::cos(double(elevation) * kDegree));
  } else {
    // The top view is exact, so that u and v are the grid coordinates themselves.
    view.sinA = 0;
    view.cosA = -1;
    view.sinE = 1;
    view.cosE = 0;
  }

  // (a, b, 0), (c, d, e) and (p, q, r) are perpendicular unit vectors up to rounding, so moving a
  // point along (p, q, r) leaves its u and v unchanged.
  view.a = -view.cosA;
  view.b = view.sinA;
  view.c = float(-double(view.sinA) * view.sinE);
  view.d = float(-double(view.cosA) * view.sinE);
  view.e = view.cosE;
  view.p = float(double(view.sinA) * view.cosE);
  view.q = float(double(view.cosA) * view.cosE);
  view.r = view.sinE;
}

WorkBeside projectionWork(const FigureView& seen, const SurfaceGrid& grid, const ViewTransform& view,
                          ProjectedGrid& projected) {
  const int nx = grid.pointsX;
  const int ny = grid.pointsY;
  // The tables of the grid projected before are refilled in place: the places
  // no point fills (index 0) keep the 0 of their first fill, and a live view's
  // frame saves two passes over them.
  const size_t cells = grid.heights.size();
  // The stride is checked as well as the size: 4 by 6 and 6 by 4 tables both hold 24 cells but
  // place their points differently.
  if (projected.stride != grid.stride() || projected.u.size() != cells || projected.v.size() != cells) {
    projected.stride = grid.stride();
    projected.u.assign(cells, 0.0f);
    projected.v.assign(cells, 0.0f);
  }
  const float h = seen.heightFactor;
  // Each point on its own, in items of whole columns.
  constexpr int kPointsPerItem = 1 << 15;
  // With ny = 1000 an item takes 32 columns, so nx = 100 gives 4 items, the last covering columns
  // 97 to 100. Columns longer than kPointsPerItem go one to an item.
  const int columnsPerItem = std::max(1, kPointsPerItem / std::max(1, ny));
  const int items = (nx + columnsPerItem - 1) / columnsPerItem;
  // projectPoint's products of a row's y, taken once for every column: the
  // same sums, so the same points.
  std::vector<double> alongB(size_t(ny) + 1), alongD(size_t(ny) + 1);
  for (int j = 1; j <= ny; ++j) {
    const double dy = double(grid.gridY[j]) - view.yc;
    alongB[size_t(j)] = dy * view.b;
    alongD[size_t(j)] = dy * view.d;
  }
  // The row tables move into the closure because it runs after this function returns. Items write
  // separate columns, so their order does not matter.
  auto project = [&grid, &view, &projected, nx, ny, columnsPerItem, h, alongB = std::move(alongB),
                  alongD = std::move(alongD)](int item) {
    const int first = 1 + item * columnsPerItem, last = std::min(nx, first + columnsPerItem - 1);
    const double e = view.e;
    for (int i = first; i <= last; ++i) {
      const double dx = double(grid.gridX[i]) - view.xc;
      const double xa = dx * view.a, xc = dx * view.c;
      const float* z = &grid.heights[size_t(i) * grid.stride()];
      float* u = &projected.u[size_t(i) * projected.stride];
      float* v = &projected.v[size_t(i) * projected.stride];
      for (int j = 1; j <= ny; ++j) {
        u[j] = float(xa + alongB[size_t(j)]);
        // A hole's NaN height makes v NaN even when e is 0, while u stays finite.
        v[j] = float(xc + alongD[size_t(j)] + double(scaleHeight(z[j], h)) * e);
      }
    }
  };
  return {items, project};
}

void computeView(const FigureView& seen, const SurfaceGrid& grid, ViewTransform& view, ProjectedGrid& projected,
                 int threads) {
  // Must precede projectionWork, which already reads yc, b and d while building its row tables,
  // before any item runs.
  setViewTransform(seen, grid, view);
  projectionWork(seen, grid, view, projected).runAlone(workerCount(threads));
}

RealAxes realAxes(const ViewTransform& view, const ParameterSet& params) {
  RealAxes axes;
  // These are the constant parts projectPoint subtracts: u = x * a + y * b - (uBefore + uAfter),
  // and likewise for v.
  axes.uBefore = double(view.a) * view.xc;
  axes.uAfter = double(view.b) * view.yc;
  axes.vBefore = double(view.c) * view.xc;
  axes.vAfter = double(view.d) * view.yc;
  axes.rateX = params.reducedRateX;
  axes.rateY = params.reducedRateY;
  axes.x0 = params.realX0;
  axes.y0 = params.realY0;
  axes.titleX = params.titleX;
  axes.titleY = params.titleY;
  return axes;
}

FigureProjection figureProjection(const ViewTransform& view, const HeightExtent& heights, const ParameterSet& params) {
  // Filled by position, so the order must follow FigureProjection's fields. With nx = 100 and
  // remainderX = 3 the eighth value is 96.
  return {view.a,
          view.b,
          view.c,
          view.d,
          view.e,
          view.xc,
          view.yc,
          double(params.nx) - params.remainderX - 1,
          double(params.ny) - params.remainderY - 1,
          heights.lowest,
          heights.highest};
}

}  // namespace kolven
