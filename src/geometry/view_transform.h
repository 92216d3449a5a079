#pragma once
#include <vector>

#include "core/figure_sink.h"
#include "core/figure_view.h"
#include "core/ordered_work.h"
#include "core/parameter_set.h"
#include "data/conditioning.h"
#include "data/surface_grid.h"

namespace kolven {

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

// u = (x - xc) * a + (y - yc) * b, v = (x - xc) * c + (y - yc) * d + w * e,
// formed in double, rounded once.
FigurePoint projectPoint(const ViewTransform& view, float x, float y, float w);
// The base-plane form (w = 0).
FigurePoint projectBasePoint(const ViewTransform& view, float x, float y);

// The real units of the top view's axes: a figure point is the grid position,
// scaled by the reduced rate from the real value of the first row and column.
RealAxes realAxes(const ViewTransform& view, const ParameterSet& params);

// The projection a figure of the transform hands its sinks, for a grid whose
// kept heights run over heights.
FigureProjection figureProjection(const ViewTransform& view, const HeightExtent& heights, const ParameterSet& params);

// Sets every field of the transform for the view's azimuth and elevation
// and the grid's centre.
void setViewTransform(const FigureView& seen, const SurfaceGrid& grid, ViewTransform& view);

// The filling of the projected grid for the transform's view at the view's
// height factor, as items of work for a caller that runs them beside other
// work. The grid, view and projected grid must outlive it.
WorkBeside projectionWork(const FigureView& seen, const SurfaceGrid& grid, const ViewTransform& view,
                          ProjectedGrid& projected);

// Sets the transform and fills the projected grid (on threads workers, 0 for
// every core; the same grid for any number).
void computeView(const FigureView& seen, const SurfaceGrid& grid, ViewTransform& view, ProjectedGrid& projected,
                 int threads = 0);

}  // namespace kolven
