#pragma once
#include <cstdint>
#include <vector>

#include "core/figure_sink.h"
#include "core/figure_view.h"
#include "core/ordered_work.h"
#include "core/parameter_set.h"
#include "data/conditioning.h"
#include "data/surface_grid.h"
#include "geometry/view_transform.h"

namespace kolven {

struct SeenSegments;

// One flag per grid point, same indexing as SurfaceGrid: +1 visible, -1 hidden.
struct VisibilityMap {
  int stride = 0;
  std::vector<int16_t> flags;
  int16_t at(int i, int j) const { return flags[size_t(i) * stride + j]; }
};

// How a partly hidden segment is cut down. File: as the line-data files keep
// it, trimSteps halvings towards the visible end, one part at most. Exact: to
// where it meets the surface that hides it, in as many pieces as it shows,
// including a segment hidden in its middle with both ends visible and one
// seen in its middle with both ends hidden.
enum class Trim { File, Exact };

// What trimming the partly hidden segments of a wireframe found, one byte per
// segment, kept for the next figure of the same view, height factor and map
// (the half-size one): that figure draws the same parts without ray tests.
// Empty until a wireframe fills it; the run empties it when the map changes.
struct TrimRecord {
  std::vector<uint8_t> paths;
};

// What a figure reads: the run's grid, how it is seen (the view, its
// transform and what the transform made of the grid), and the settings that
// are not the view's (hidden lines, steps, real units). The figure hands its
// segments to the sinks it is given and knows nothing of where they go.
struct FigureContext {
  const ParameterSet& params;
  const SurfaceGrid& grid;
  const FigureView& view;
  const ViewTransform& transform;   // computed for view
  const ProjectedGrid& projected;   // for view (once projecting has run, when given)
  const VisibilityMap& visibility;  // for view, when hidden lines are removed
  int16_t trimSteps = 1;
  float contourInterval = 0;
  Trim trim = Trim::File;        // the wireframe's partly hidden segments
  bool realUnits = false;        // contours: the top view in real units, without the frame
  int threads = 0;               // for the parallel parts: 0 uses every core
  TrimRecord* trims = nullptr;   // kept by the run for the next wireframe of the same map
  SeenSegments* seen = nullptr;  // exact trimming's tables, kept by a caller that draws many frames
  // The buffers of the strips, kept by a caller that draws many frames: a
  // large grid's strips are freed and faulted in again otherwise.
  std::vector<SegmentStrip>* strips = nullptr;
  // The grid's kept heights, by a caller that draws many frames of one grid
  // (found from the grid when not given).
  const HeightExtent* heights = nullptr;
  // Segments a wireframe hands the sinks at a time: enough to outweigh handing
  // them over, few enough for the screen to stay responsive between items and
  // for the sinks' buffers (a slot each) to stay small. A live view's frame,
  // with the screen alone, takes more, so that it wakes its threads less.
  int segmentsPerItem = 4096;
  // Strips a wireframe's workers may form ahead of the one the sinks take,
  // per worker. A live view's frame takes more: when the thread that hands
  // them to the sinks is slow to be woken (on a busy machine by a
  // millisecond or more), the workers go on rather than wait for it.
  int slotsPerWorker = 3;
  // The filling of projected, when the caller leaves it to the wireframe:
  // run beside the sweep of the horizon where there is one, before anything
  // reads the projected grid.
  const WorkBeside* projecting = nullptr;
};

// The projection the figure hands its sinks.
inline FigureProjection figureProjection(const FigureContext& figure) {
  return figureProjection(figure.transform, figure.heights ? *figure.heights : heightExtent(figure.grid),
                          figure.params);
}

}  // namespace kolven
