#pragma once
#include <cstdint>
#include <vector>

#include "core/parameter_set.h"
#include "core/polyline_sink.h"
#include "data/surface_grid.h"
#include "geometry/plot_window.h"
#include "geometry/view_transform.h"

namespace kolven {

// One flag per grid point, same indexing as SurfaceGrid: +1 visible, -1 hidden.
struct VisibilityMap {
  int stride = 0;
  std::vector<int16_t> flags;
  int16_t at(int i, int j) const { return flags[size_t(i) * stride + j]; }
};

// The figure a file-making run is at; its line-data file and what goes in it.
enum class FigureKind {
  None,      // before the first file-making run
  Wireframe, // "D": base.XYA
  Contours,  // "C": base.XYC
  HalfSize,  // "DC": base.XYB, wireframe and contours at half size
  TopView,   // "GC": base.XY, contours from above in real units
};

// What trimming the partly hidden segments of a wireframe found, one byte per
// segment, kept for the next figure of the same view, height factor and map
// (the half-size one): that figure draws the same parts without ray tests.
// Empty until a wireframe fills it; the run empties it when the map changes.
struct TrimRecord {
  std::vector<uint8_t> paths;
};

// What a figure generator reads: the run's grid and view, the driver's choices,
// and the open line-data file (none in an overview run).
struct FigureContext {
  const ParameterSet& params;  // heightFactor in force, hiddenLine, ...
  const SurfaceGrid& grid;
  const ViewTransform& view;
  const ProjectedGrid& projected;
  const PlotWindow& window;
  const VisibilityMap& visibility;
  FigureKind figureKind = FigureKind::None;
  bool overview = false;  // the six-figure overview: draw only, write nothing
  int16_t trimSteps = 1;
  float contourInterval = 0;
  PolylineSink* file = nullptr;  // open in a file-making run
  int threads = 0;               // for the parallel parts: 0 uses every core
  TrimRecord* trims = nullptr;   // kept by the run for the next wireframe of the same map
};

}  // namespace kolven
