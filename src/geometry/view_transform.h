#pragma once
#include <vector>

#include "core/parameter_set.h"
#include "data/surface_grid.h"

namespace kolven {

// The program's degree factor, slightly below pi / 180: the view and the plot
// window both use it, and every figure depends on it.
inline constexpr double kDegree = 0.0174532;

struct ViewTransform {
  float sinA = 0, cosA = 0, sinE = 0, cosE = 0;
  float a = 0, b = 0, c = 0, d = 0, e = 0;  // screen axes
  float p = 0, q = 0, r = 0;                // towards the viewer
  float xc = 0, yc = 0;                     // centre of the grid
};

// Figure coordinates of every grid point, same indexing as SurfaceGrid.
struct ProjectedGrid {
  int stride = 0;
  std::vector<float> u, v;
  float uAt(int i, int j) const { return u[size_t(i) * stride + j]; }
  float vAt(int i, int j) const { return v[size_t(i) * stride + j]; }
};

// w = z * H, rounded to single precision.
inline float scaleHeight(float z, float heightFactor) { return float(double(z) * heightFactor); }

struct FigurePoint {
  float u, v;
};

// u = (x - xc) * a + (y - yc) * b, v = (x - xc) * c + (y - yc) * d + w * e,
// formed in double, rounded once.
FigurePoint projectPoint(const ViewTransform& view, float x, float y, float w);
// The base-plane form (w = 0).
FigurePoint projectBasePoint(const ViewTransform& view, float x, float y);

// A point of the top view in the real units of the axes: the grid position
// scaled by the reduced rate, from the real value of the first row and column.
FigurePoint realPoint(const ViewTransform& view, const ParameterSet& params, FigurePoint p);

// Sets every field of the view for the settings' azimuth, elevation and height
// factor, and fills the projected grid.
void computeView(const ParameterSet& params, const SurfaceGrid& grid, ViewTransform& view,
                 ProjectedGrid& projected);

}  // namespace kolven
