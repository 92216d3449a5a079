/*
 * Draws lines and boxes into a plane of one colour byte per pixel. The viewport and window kept in
 * the plane are read afresh by each drawing call, so they must be set before it, and changing them
 * leaves the pixels already drawn alone. Lines are gathered in a batch and then written, while
 * filled boxes go straight into the rows.
 */
#include "platform/graphics_plane.h"

#include <algorithm>
#include <cmath>

#include "platform/line_raster.h"

namespace kolven::platform {

void clearGraphics(GraphicsPlane& plane) { std::fill(plane.pixels.begin(), plane.pixels.end(), uint8_t(0)); }

void setViewport(GraphicsPlane& plane, int x1, int y1, int x2, int y2) {
  // Corners 700 and -5 give left 0 and right 639. A rectangle wholly off the screen shrinks to an
  // edge row or column, so the viewport is never empty.
  auto cx = [](int v) { return std::clamp(v, 0, kScreenWidth - 1); };
  auto cy = [](int v) { return std::clamp(v, 0, kScreenHeight - 1); };
  plane.viewport = PixelRect{cx(std::min(x1, x2)), cy(std::min(y1, y2)), cx(std::max(x1, x2)), cy(std::max(y1, y2))};
}

void setWorldWindow(GraphicsPlane& plane, double left, double top, double right, double bottom) {
  plane.window = WorldWindow{left, top, right, bottom};
}

PixelPoint worldToPixel(const GraphicsPlane& plane, double x, double y) {
  return PixelMapping(plane.viewport, plane.window).toPixel(x, y);
}

void drawLine(GraphicsPlane& plane, double x1, double y1, double x2, double y2, int colour) {
  static thread_local LineBatch line;
  // The batch outlives the call, one per thread; without clearing it the previous line would be
  // drawn again.
  line.clear();
  LineRaster(plane).add(line, x1, y1, x2, y2, colour);
  drawBatch(plane, line);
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
  // The clamp comes before rounding because a far corner may not fit an int.
  const int left = std::max(r.left, roundPixel(std::clamp(std::min(a.x, b.x), -1e6, 1e6)));
  const int right = std::min(r.right, roundPixel(std::clamp(std::max(a.x, b.x), -1e6, 1e6)));
  const int top = std::max(r.top, roundPixel(std::clamp(std::min(a.y, b.y), -1e6, 1e6)));
  const int bottom = std::min(r.bottom, roundPixel(std::clamp(std::max(a.y, b.y), -1e6, 1e6)));
  if (left > right || top > bottom) return;
  // Only the low four bits count: 17 draws as 1.
  const uint8_t c = uint8_t(colour & 15);
  for (int y = top; y <= bottom; ++y)
    std::fill(plane.pixels.begin() + size_t(y) * kScreenWidth + left,
              plane.pixels.begin() + size_t(y) * kScreenWidth + right + 1, c);
}

}  // namespace kolven::platform
