#include "platform/graphics_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kolven::platform {

namespace {

// floor(v + 0.5) for the clamped coordinates it is given (well inside int),
// without the library's floor, which costs a frame of many short lines dear.
int roundPixel(double v) {
  const double s = v + 0.5;
  const int t = int(s);
  return t - (double(t) > s ? 1 : 0);
}

// Liang-Barsky clipping of a pixel-space segment against a rectangle.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom) {
  const double dx = x2 - x1, dy = y2 - y1;
  auto inside = [&](double x, double y) { return x >= left && x <= right && y >= top && y <= bottom; };
  if (inside(x1, y1) && inside(x2, y2)) {
    // Kept whole (the usual short line of a figure): t0 = 0 and t1 = 1 below,
    // without the divisions.
    x2 = x1 + dx;
    y2 = y1 + dy;
    return true;
  }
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

void clearGraphics(GraphicsPlane& plane) { std::fill(plane.pixels.begin(), plane.pixels.end(), uint8_t(0)); }

void setViewport(GraphicsPlane& plane, int x1, int y1, int x2, int y2) {
  auto cx = [](int v) { return std::clamp(v, 0, kScreenWidth - 1); };
  auto cy = [](int v) { return std::clamp(v, 0, kScreenHeight - 1); };
  plane.viewport = PixelRect{cx(std::min(x1, x2)), cy(std::min(y1, y2)), cx(std::max(x1, x2)), cy(std::max(y1, y2))};
}

void setWorldWindow(GraphicsPlane& plane, double left, double top, double right, double bottom) {
  plane.window = WorldWindow{left, top, right, bottom};
}

namespace {

PixelPoint toPixel(const PixelMapping& m, double x, double y) {
  const double px = m.flatX ? m.toLeft : m.toLeft + (x - m.left) * m.across / m.width;
  const double py = m.flatY ? m.toTop : m.toTop + (y - m.top) * m.down / m.height;
  return {px, py};
}

// Whether a line's end in pixel space lies within half a pixel of the
// viewport, where a line is drawn without clipping, and the pixel it rounds
// to (its coordinates first held within a pixel of the viewport, so that the
// walk never starts far off it); one farther off is left to the clip.
[[gnu::always_inline]] inline LineEnd lineEnd(const PixelMapping& m, PixelPoint p) {
  const bool near = p.x >= m.nearLeft && p.x <= m.nearRight && p.y >= m.nearTop && p.y <= m.nearBottom;
  if (!near) return {p, 0, 0, false};
  return {p, roundPixel(p.x), roundPixel(p.y), true};
}

// The pixel of an end the clip has brought onto the viewport up to rounding.
LineEnd clippedEnd(const PixelRect& r, double x, double y) {
  return {{x, y},
          roundPixel(std::clamp(x, r.left - 1.0, r.right + 1.0)),
          roundPixel(std::clamp(y, r.top - 1.0, r.bottom + 1.0)),
          true};
}

// Calls pixel(x, y) for each pixel of the line from pixel (xa, ya) to (xb, yb)
// that lies inside the viewport, in order.
template <class Pixel>
[[gnu::always_inline]] inline void walkLinePixels(const PixelRect& r, int xa, int ya, int xb, int yb, Pixel&& pixel) {
  if (xa == xb && ya == yb) {
    // Within one pixel, as most lines of a large grid are: the walk's first step.
    if (xa >= r.left && xa <= r.right && ya >= r.top && ya <= r.bottom) pixel(xa, ya);
    return;
  }
  const int dx = std::abs(xb - xa), sx = xa < xb ? 1 : -1;
  const int dy = -std::abs(yb - ya), sy = ya < yb ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (xa >= r.left && xa <= r.right && ya >= r.top && ya <= r.bottom) pixel(xa, ya);
    if (xa == xb && ya == yb) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      xa += sx;
    }
    if (e2 <= dx) {
      err += dx;
      ya += sy;
    }
  }
}

// Calls pixel(x, y) for each pixel of the line from a to b (ends in pixel
// space, as lineEnd finds them) inside the viewport, in order.
template <class Pixel>
[[gnu::always_inline]] inline void forEachLinePixel(const PixelRect& r, const LineEnd& a, const LineEnd& b,
                                                    Pixel&& pixel) {
  if (a.near && b.near) {
    // The usual short line of a figure, kept whole as the clip keeps it: b
    // taken as a + (b - a), which is b itself but where rounding moves it.
    const double bx = a.at.x + (b.at.x - a.at.x), by = a.at.y + (b.at.y - a.at.y);
    if (bx == b.at.x && by == b.at.y) return walkLinePixels(r, a.x, a.y, b.x, b.y, pixel);
    const LineEnd kept = clippedEnd(r, bx, by);
    return walkLinePixels(r, a.x, a.y, kept.x, kept.y, pixel);
  }
  double ax = a.at.x, ay = a.at.y, bx = b.at.x, by = b.at.y;
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  if (!bringNear(ax, ay, bx, by, r.left - kNearMargin, r.top - kNearMargin, r.right + kNearMargin,
                 r.bottom + kNearMargin))
    return;
  if (!clipSegment(ax, ay, bx, by, r.left - 0.5, r.top - 0.5, r.right + 0.5, r.bottom + 0.5)) return;
  const LineEnd from = clippedEnd(r, ax, ay), to = clippedEnd(r, bx, by);
  walkLinePixels(r, from.x, from.y, to.x, to.y, pixel);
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

PixelPoint worldToPixel(const GraphicsPlane& plane, double x, double y) {
  return toPixel(PixelMapping(plane.viewport, plane.window), x, y);
}

void drawLine(GraphicsPlane& plane, double x1, double y1, double x2, double y2, int colour) {
  const uint8_t c = uint8_t(colour & 15);
  const PixelMapping m(plane.viewport, plane.window);
  forEachLinePixel(m.viewport, lineEnd(m, toPixel(m, x1, y1)), lineEnd(m, toPixel(m, x2, y2)),
                   [&](int x, int y) { plane.pixels[size_t(y) * kScreenWidth + x] = c; });
}

void LineRaster::add(LineBatch& batch, double x1, double y1, double x2, double y2, int colour) const {
  const uint8_t c = uint8_t(colour & 15);
  std::vector<uint32_t>& pixels = batch.pixels_;
  std::vector<ColourRun>& runs = batch.runs_;
  if (runs.empty() || runs.back().colour != c) runs.push_back({c, uint32_t(pixels.size())});
  // The pixels of this colour so far start here; one before is another colour's.
  const size_t runStart = runs.size() >= 2 ? runs[runs.size() - 2].pixelsEnd : 0;
  // A line of a figure mostly starts where the one before ended.
  const LineEnd a =
      x1 == batch.lastX_ && y1 == batch.lastY_ ? batch.lastEnd_ : lineEnd(mapping_, toPixel(mapping_, x1, y1));
  const LineEnd b = lineEnd(mapping_, toPixel(mapping_, x2, y2));
  batch.lastX_ = x2, batch.lastY_ = y2, batch.lastEnd_ = b;
  forEachLinePixel(mapping_.viewport, a, b, [&](int x, int y) {
    const uint32_t at = uint32_t(y * kScreenWidth + x);
    if (pixels.size() > runStart && pixels.back() == at) return;
    pixels.push_back(at);
  });
  runs.back().pixelsEnd = uint32_t(pixels.size());
}

void drawBatch(GraphicsPlane& plane, const LineBatch& batch) {
  const uint32_t* pixel = batch.pixels().data();
  uint8_t* cells = plane.pixels.data();
  uint32_t at = 0;
  for (const ColourRun& run : batch.runs())
    for (; at < run.pixelsEnd; ++at) cells[pixel[at]] = run.colour;
}

void drawBox(GraphicsPlane& plane, double x1, double y1, double x2, double y2, int colour) {
  drawLine(plane, x1, y1, x2, y1, colour);
  drawLine(plane, x2, y1, x2, y2, colour);
  drawLine(plane, x2, y2, x1, y2, colour);
  drawLine(plane, x1, y2, x1, y1, colour);
}

void fillBox(GraphicsPlane& plane, double x1, double y1, double x2, double y2, int colour) {
  const PixelPoint a = worldToPixel(plane, x1, y1);
  const PixelPoint b = worldToPixel(plane, x2, y2);
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  const PixelRect& r = plane.viewport;
  const int left = std::max(r.left, roundPixel(std::clamp(std::min(a.x, b.x), -1e6, 1e6)));
  const int right = std::min(r.right, roundPixel(std::clamp(std::max(a.x, b.x), -1e6, 1e6)));
  const int top = std::max(r.top, roundPixel(std::clamp(std::min(a.y, b.y), -1e6, 1e6)));
  const int bottom = std::min(r.bottom, roundPixel(std::clamp(std::max(a.y, b.y), -1e6, 1e6)));
  if (left > right || top > bottom) return;
  const uint8_t c = uint8_t(colour & 15);
  for (int y = top; y <= bottom; ++y)
    std::fill(plane.pixels.begin() + size_t(y) * kScreenWidth + left,
              plane.pixels.begin() + size_t(y) * kScreenWidth + right + 1, c);
}

}  // namespace kolven::platform
