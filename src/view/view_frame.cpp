/*
 * Opens the live view's surface once, then draws frame after frame from it. The grid and the
 * tables sized for it stay in one ViewSurface that is used again for each frame, so opening must
 * come before the first frame. New angles can be tested on copies beforehand. Drawing then writes
 * the angles, window and transform into the surface, where the picture writer reads the window
 * afterwards.
 */
#include "view/view_frame.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "contour/contour_generator.h"
#include "core/failure_messages.h"
#include "core/ordered_work.h"
#include "core/run_failure.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "data/conditioning.h"
#include "data/data_reader.h"
#include "geometry/visibility.h"
#include "geometry/wireframe.h"
#include "output/screen_sink.h"
#include "platform/platform.h"
#include "run/generation_driver.h"

namespace kolven {

void openViewSurface(const ParameterSet& params, float verticalScale, ViewSurface& surface) {
  ParameterSet& p = surface.params;
  // From here on only the surface's copy changes; the caller's settings stay as they were.
  p = params;
  surface.screen = ScreenSink(verticalScale);
  if (p.stepX < 1 || p.stepY < 1) throw failure(Failure::StepBelowOne);
  setRemainders(p);
  loadSurfaceGrid(p, surface.grid);
  checkFigureNumbers(p, surface.grid);
  // Computed here for its refusal: opening angles whose window does not fit throw before the view
  // clears the screen. Each frame computes the window again.
  computePlotWindow(p.nx, FigureView{p.heightFactor, p.azimuthDeg, p.elevationDeg}, surface.window);
  sizeViewTables(surface);
}

void sizeViewTables(ViewSurface& surface) {
  surface.heights = heightExtent(surface.grid);
  const size_t cells = size_t(surface.grid.pointsX + 1) * size_t(surface.grid.stride());
  try {
    surface.projected.stride = surface.visibility.stride = surface.grid.stride();
    surface.projected.u.assign(cells, 0.0f);
    surface.projected.v.assign(cells, 0.0f);
    surface.visibility.flags.assign(cells, 0);
    surface.seen.codes.assign(SegmentNumbering(surface.grid).count(), 0);
  } catch (const std::bad_alloc&) {
    throw failure(Failure::NotEnoughMemory);
  }
}

bool viewFits(const ViewSurface& surface, const ViewAngles& angles) {
  const HeightExtent& e = surface.heights;
  const float h = angles.heightFactor;
  // The grid's two extremes stand for all its heights, so the test costs the same on a grid of any
  // size.
  if (!std::isfinite(h) || !std::isfinite(scaleHeight(e.highest, h)) || !std::isfinite(scaleHeight(e.lowest, h)))
    return false;
  // Works on copies, so refused angles leave the surface's settings and window as the last frame
  // set them.
  ParameterSet p = surface.params;
  putAngles(angles, p);
  PlotWindow window;
  try {
    computePlotWindow(p.nx, FigureView{p.heightFactor, p.azimuthDeg, p.elevationDeg}, window);
  } catch (const RunFailure&) {
    return false;
  }
  return true;
}

void drawViewFrame(ViewSurface& surface, const ViewState& state, int threads, SegmentSink* also, FrameDetail detail) {
  ParameterSet& p = surface.params;
  putAngles(state.now, p);
  p.hiddenLine = std::string(state.hiddenRemoved ? kYes : kNo);
  FigureView view{p.heightFactor, p.azimuthDeg, p.elevationDeg};
  computePlotWindow(p.nx, view, surface.window);
  // The page comes from the window just computed, and the transform takes the view with its page
  // set, so these steps keep this order.
  view.page = pageSquare(surface.window);
  setViewTransform(view, surface.grid, surface.transform);
  // Projected beside the sweep, whose last bands leave workers idle.
  const WorkBeside projecting = projectionWork(view, surface.grid, surface.transform, surface.projected);
  const Trim trim = detail == FrameDetail::Exact ? Trim::Exact : Trim::File;
  // Asked with the same trim the figure gets below. When the map is skipped, the table still holds
  // an earlier frame's flags, so the two must not come to differ.
  if (state.hiddenRemoved && wireframeReadsMap(surface.grid, view.heightFactor, trim))
    computeVisibilityMap(surface.grid, surface.transform, view.heightFactor, surface.visibility, threads);

  platform::resetScreenWindow();
  platform::fillBox(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1, kEraseColour);
  std::vector<SegmentSink*> sinks{&surface.screen};
  if (also) sinks.push_back(also);
  FigureSinks to(std::move(sinks));
  FigureContext figure{p, surface.grid,         view, surface.transform, surface.projected, surface.visibility,
                       1, contourInterval(p, 1)};
  figure.threads = threads;
  figure.seen = &surface.seen;
  figure.heights = &surface.heights;
  figure.strips = &surface.strips;
  figure.trim = trim;
  figure.projecting = &projecting;
  // The wireframe goes to the screen alone: in items as large as keep every
  // worker busy to the end (four each), from a run's 4096 segments up to
  // 16384, so that a frame wakes its threads less; and with twice a run's
  // strips ahead, so that the workers need not wait for this thread.
  const size_t perWorker = SegmentNumbering(surface.grid).count() / (4 * size_t(workerCount(threads)));
  // With 8 workers the count is divided by 32: 200000 segments give items of 6250, 50000 give
  // 1562, raised to 4096, and 800000 give 25000, cut to 16384.
  figure.segmentsPerItem = int(std::clamp(perWorker, size_t(4096), size_t(16384)));
  figure.slotsPerWorker = 6;
  if (state.contours) generateContours(figure, to);
  drawWireframe(figure, to);
  // The status line as a run's wireframe leaves it; the text colour stays 0.
  platform::writeAt(kStatusRow, kStatusColumn, kEraseColour, std::string(42, ' '));
  platform::resetScreenWindow();
}

}  // namespace kolven
