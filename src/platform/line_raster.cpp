#include "platform/line_raster.h"

#include <algorithm>
#include <cmath>

namespace kolven::platform {
namespace {

// Liang-Barsky clipping of a pixel-space segment against a rectangle.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom) {
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
    } else {
      const double t = q[k] / p[k];
      if (p[k] < 0) {
        if (t > t1) return false;
        t0 = std::max(t0, t);
      } else {
        if (t < t0) return false;
        t1 = std::min(t1, t);
      }
    }
  }
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

// Ends this far from the viewport are first brought to the edges of a box of
// that margin around it (from each edge's own coordinate, not along the
// parameter of the whole segment): with ends near the single-precision limit
// the parametric clip cannot tell the small distances of the viewport apart.
constexpr double kNearMargin = 1e6;

bool bringNear(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom) {
  auto outside = [&](double x, double y) {
    return (x < left ? 1 : 0) | (x > right ? 2 : 0) | (y < top ? 4 : 0) | (y > bottom ? 8 : 0);
  };
  // Each pass puts one end on an edge; rounding may leave it a hair outside
  // another edge, which the clip that follows takes care of.
  for (int pass = 0; pass < 8; ++pass) {
    const int out1 = outside(x1, y1), out2 = outside(x2, y2);
    if ((out1 | out2) == 0) return true;
    if ((out1 & out2) != 0) return false;
    const bool first = out1 != 0;
    const int out = first ? out1 : out2;
    double x, y;
    if (out & 3) {
      x = out & 1 ? left : right;
      y = y1 + (x - x1) * ((y2 - y1) / (x2 - x1));
    } else {
      y = out & 4 ? top : bottom;
      x = x1 + (y - y1) * ((x2 - x1) / (y2 - y1));
    }
    (first ? x1 : x2) = x;
    (first ? y1 : y2) = y;
  }
  return true;
}

}  // namespace

PixelMapping::PixelMapping(const PixelRect& v, const WorldWindow& w)
    : viewport(v),
      left(w.left),
      top(w.top),
      width(w.right - w.left),
      height(w.bottom - w.top),
      toLeft(v.left),
      toTop(v.top),
      across(v.right - v.left),
      down(v.bottom - v.top),
      flatX(w.right == w.left),
      flatY(w.bottom == w.top),
      nearLeft(v.left - 0.5),
      nearTop(v.top - 0.5),
      nearRight(v.right + 0.5),
      nearBottom(v.bottom + 0.5) {}

void LineRaster::addClipped(LineBatch& batch, PixelPoint a, PixelPoint b, size_t runStart) const {
  const PixelRect& r = mapping_.viewport;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  if (!bringNear(a.x, a.y, b.x, b.y, r.left - kNearMargin, r.top - kNearMargin, r.right + kNearMargin,
                 r.bottom + kNearMargin))
    return;
  if (!clipSegment(a.x, a.y, b.x, b.y, mapping_.nearLeft, mapping_.nearTop, mapping_.nearRight, mapping_.nearBottom))
    return;
  // The clip keeps the ends on the viewport up to rounding; the walk must
  // never start far off it.
  auto onPlaneX = [&](double x) { return roundPixel(std::clamp(x, r.left - 1.0, r.right + 1.0)); };
  auto onPlaneY = [&](double y) { return roundPixel(std::clamp(y, r.top - 1.0, r.bottom + 1.0)); };
  walkLinePixels(r, onPlaneX(a.x), onPlaneY(a.y), onPlaneX(b.x), onPlaneY(b.y),
                 [&](int x, int y) { put(batch, runStart, x, y); });
}

void drawBatch(GraphicsPlane& plane, const LineBatch& batch) {
  const uint32_t* pixel = batch.pixels().data();
  uint8_t* cells = plane.pixels.data();
  uint32_t at = 0;
  for (const ColourRun& run : batch.runs())
    for (; at < run.pixelsEnd; ++at) cells[pixel[at]] = run.colour;
}

}  // namespace kolven::platform
