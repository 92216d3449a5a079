#pragma once
#include "core/figure_sink.h"
#include "core/parameter_set.h"
#include "data/surface_grid.h"
#include "geometry/figure_context.h"
#include "geometry/horizon.h"
#include "geometry/view_transform.h"
#include "output/plot_window.h"
#include "output/screen_sink.h"
#include "view/view_state.h"

namespace kolven {

// The surface the live view turns: the grid read once with the settings as a
// run reads it, and the tables every frame fills again (kept, so a frame
// allocates nothing).
struct ViewSurface {
  ParameterSet params;  // the settings the view opened on, its angles put in per frame
  SurfaceGrid grid;
  ProjectedGrid projected;
  VisibilityMap visibility;
  SeenSegments seen;
  PlotWindow window;
  ViewTransform transform;
  HeightExtent heights{0, 0};  // the grid's, found once
  std::vector<SegmentStrip> strips;
  ScreenSink screen{0.75f};  // at the run's figure's scale: 1 in the copy layout
};

// Reads the data file for the settings and refuses what a run would refuse
// before it draws (RunFailure, the run's message).
void openViewSurface(const ParameterSet& params, float verticalScale, ViewSurface& surface);
// Sizes the frame's tables for the grid in hand and finds its heights' extent
// (done by openViewSurface).
void sizeViewTables(ViewSurface& surface);

// Whether a frame can be drawn at these angles: the heights stay within
// single precision at the height factor, and the plot window (which widens as
// the azimuth nears 0 or 180 degrees) fits in 16 bits.
bool viewFits(const ViewSurface& surface, const ViewAngles& angles);

// Draws the frame of the state where a file-making run draws its wireframe
// figure, with the run's viewport and window, on a cleared graphics plane:
// the contour map on the base plane first when asked for, then the
// wireframe, its hidden lines trimmed as detail says. threads 0 uses every
// core; also, when given, takes the frame's segments too.
void drawViewFrame(ViewSurface& surface, const ViewState& state, int threads = 0, SegmentSink* also = nullptr,
                   FrameDetail detail = FrameDetail::Exact);

}  // namespace kolven
