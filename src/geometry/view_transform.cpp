#include "geometry/view_transform.h"

#include <cmath>

namespace kolven {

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

void computeView(const ParameterSet& params, const SurfaceGrid& grid, ViewTransform& view,
                 ProjectedGrid& projected) {
  const int nx = grid.pointsX;
  const int ny = grid.pointsY;
  view.xc = float((double(grid.gridX[1]) + grid.gridX[nx]) / 2);
  view.yc = float((double(grid.gridY[1]) + grid.gridY[ny]) / 2);

  const float azimuth = params.azimuthDeg;
  const float elevation = params.elevationDeg;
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

  view.a = -view.cosA;
  view.b = view.sinA;
  view.c = float(-double(view.sinA) * view.sinE);
  view.d = float(-double(view.cosA) * view.sinE);
  view.e = view.cosE;
  view.p = float(double(view.sinA) * view.cosE);
  view.q = float(double(view.cosA) * view.cosE);
  view.r = view.sinE;

  projected.stride = grid.stride();
  projected.u.assign(grid.heights.size(), 0.0f);
  projected.v.assign(grid.heights.size(), 0.0f);
  const float h = params.heightFactor;
  for (int i = 1; i <= nx; ++i) {
    for (int j = 1; j <= ny; ++j) {
      const FigurePoint pt = projectPoint(view, grid.gridX[i], grid.gridY[j], scaleHeight(grid.z(i, j), h));
      const size_t at = size_t(i) * projected.stride + j;
      projected.u[at] = pt.u;
      projected.v[at] = pt.v;
    }
  }
}

FigurePoint realPoint(const ViewTransform& view, const ParameterSet& params, FigurePoint p) {
  return {float((double(view.a) * view.xc + p.u + double(view.b) * view.yc) * params.reducedRateX + params.realX0),
          float((double(view.c) * view.xc + p.v + double(view.d) * view.yc) * params.reducedRateY + params.realY0)};
}

}  // namespace kolven
