#include "geometry/wireframe.h"

#include <cmath>
#include <string>

#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "geometry/visibility.h"
#include "platform/platform.h"

namespace kolven {
namespace {

constexpr int kKeepAliveEvery = 4096;

// Draws a segment, then appends it to the file where the run writes one.
struct SegmentSink {
  bool write;
  bool halfSize;
  float h;
  PolylineSink* file;
  int sinceKeepAlive = 0;

  void emit(FigurePoint a, FigurePoint b, int colour) {
    if (halfSize) {
      // Half size, lifted by h into the lower half of the window.
      a = {float(double(a.u) / 2), float(double(float(double(a.v) / 2)) + h)};
      b = {float(double(b.u) / 2), float(double(float(double(b.v) / 2)) + h)};
    }
    platform::drawLine(a.u, -double(a.v), b.u, -double(b.v), colour);
    if (write) {
      file->writePoint(a.u, a.v);
      file->writePoint(b.u, b.v);
      file->endPolyline();
    }
    if (++sinceKeepAlive == kKeepAliveEvery) {
      sinceKeepAlive = 0;
      platform::keepAlive();
    }
  }
};

}  // namespace

void drawWireframe(const FigureContext& figure) {
  const SurfaceGrid& grid = figure.grid;
  const int nx = grid.pointsX, ny = grid.pointsY;
  const bool fileMaking = !figure.overview && figure.file != nullptr;
  SegmentSink sink{fileMaking, !figure.overview && figure.figureKind == FigureKind::HalfSize,
                   float(std::nearbyint(double(figure.window.W) / 2)), figure.file};

  const HiddenLine mode = hiddenLineOf(figure.params);
  if (mode == HiddenLine::Drawn) {
    const ProjectedGrid& pg = figure.projected;
    auto segment = [&](int i1, int j1, int i2, int j2) {
      sink.emit({pg.uAt(i1, j1), pg.vAt(i1, j1)}, {pg.uAt(i2, j2), pg.vAt(i2, j2)}, kWireframeColour);
    };
    for (int i = 1; i <= nx; ++i)
      for (int j = 1; j <= ny - 1; ++j) segment(i, j, i, j + 1);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx - 1; ++i) segment(i, j, i + 1, j);
  } else if (mode == HiddenLine::Removed) {
    const float h = figure.params.heightFactor;
    const PreparedRays rays(grid, figure.view, h);
    auto point = [&](int i, int j) { return SurfacePoint{grid.gridX[i], grid.gridY[j], scaleHeight(grid.z(i, j), h)}; };
    auto segment = [&](int i1, int j1, int i2, int j2) {
      const auto part =
          visiblePart(rays, figure.visibility, i1, j1, i2, j2, point(i1, j1), point(i2, j2), figure.trimSteps);
      if (!part) return;
      const SurfacePoint& a = part->first;
      const SurfacePoint& b = part->second;
      sink.emit(projectPoint(figure.view, a.x, a.y, a.w), projectPoint(figure.view, b.x, b.y, b.w),
                kHiddenLineWireframeColour);
    };
    for (int i = 1; i <= nx; ++i)
      for (int j = 1; j <= ny - 1; ++j) segment(i, j, i, j + 1);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx - 1; ++i) segment(i, j, i + 1, j);
  }

  // The status line; the text colour stays 0 afterwards.
  platform::writeAt(kStatusRow, kStatusColumn, kEraseColour, std::string(42, ' '));
}

}  // namespace kolven
