#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/graphics_plane.h"

namespace kolven::platform {

// floor(v + 0.5) for the coordinates it is given (well inside int), without
// the library's floor, which costs a frame of many short lines dear.
inline int roundPixel(double v) {
  const double s = v + 0.5;
  const int t = int(s);
  return t - (double(t) > s ? 1 : 0);
}

// How world coordinates land in a viewport, with the terms every point takes
// worked out once: the same sums, so the same pixels.
struct PixelMapping {
  PixelRect viewport;
  double left, top, width, height;                  // the window's corner and size
  double toLeft, toTop, across, down;               // the viewport's, in pixels
  bool flatX, flatY;                                // a window of no width or height
  double nearLeft, nearTop, nearRight, nearBottom;  // the viewport and half a pixel around
  PixelMapping(const PixelRect& v, const WorldWindow& w);

  PixelPoint toPixel(double x, double y) const {
    return {flatX ? toLeft : toLeft + (x - left) * across / width, flatY ? toTop : toTop + (y - top) * down / height};
  }
};

// A line's end in pixel space; near: within half a pixel of the viewport,
// where a line is drawn without clipping, and then the pixel it rounds to.
struct LineEnd {
  PixelPoint at{0, 0};
  int x = 0, y = 0;
  bool near = false;
};

inline LineEnd lineEnd(const PixelMapping& m, PixelPoint p) {
  if (!(p.x >= m.nearLeft && p.x <= m.nearRight && p.y >= m.nearTop && p.y <= m.nearBottom)) return {p, 0, 0, false};
  return {p, roundPixel(p.x), roundPixel(p.y), true};
}

// Calls pixel(x, y) for each pixel of the line from pixel (xa, ya) to (xb, yb)
// that lies inside the viewport, in order.
template <class Pixel>
inline void walkLinePixels(const PixelRect& r, int xa, int ya, int xb, int yb, Pixel&& pixel) {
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

// Lines in world coordinates with their pixels worked out beforehand, so that
// the pixels can be found on worker threads and only set on the platform's
// thread. Drawn in order, a batch gives the plane what drawLine gives it for
// each line.
// Pixels to set in one colour: they end at pixelsEnd in the batch's list.
struct ColourRun {
  uint8_t colour;
  uint32_t pixelsEnd;
};
class LineBatch {
 public:
  // Offsets y * kScreenWidth + x; in a run, a pixel that the line before
  // has just set (the shared end of neighbouring lines) is left out.
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  const std::vector<ColourRun>& runs() const { return runs_; }
  // Also forgets the last line's end: a batch is cleared before another
  // raster adds to it.
  void clear() {
    pixels_.clear();
    runs_.clear();
    lastX_ = lastY_ = std::numeric_limits<double>::quiet_NaN();
  }

 private:
  friend class LineRaster;
  std::vector<uint32_t> pixels_;
  std::vector<ColourRun> runs_;
  double lastX_ = std::numeric_limits<double>::quiet_NaN(), lastY_ = lastX_;  // the last line's end, in world
  LineEnd lastEnd_{};                                                         // and in pixel space
};

// The viewport and world window of a plane as they were when it was made:
// finds the pixels of lines for a batch, on any thread. Inline: a large
// grid's frame adds millions of lines, most within a pixel.
class LineRaster {
 public:
  explicit LineRaster(const GraphicsPlane& plane) : mapping_(plane.viewport, plane.window) {}

  void add(LineBatch& batch, double x1, double y1, double x2, double y2, int colour) const {
    const uint8_t c = uint8_t(colour & 15);
    std::vector<ColourRun>& runs = batch.runs_;
    if (runs.empty() || runs.back().colour != c) runs.push_back({c, uint32_t(batch.pixels_.size())});
    // The pixels of this colour so far start here; one before is another colour's.
    const size_t runStart = runs.size() >= 2 ? runs[runs.size() - 2].pixelsEnd : 0;
    // A line of a figure mostly starts where the one before ended. The ends
    // are copied field by field: copied whole, the struct's padding makes the
    // copy read back parts just written, which stalls the store buffer.
    LineEnd a;
    if (x1 == batch.lastX_ && y1 == batch.lastY_)
      copyEnd(batch.lastEnd_, a);
    else
      a = lineEnd(mapping_, mapping_.toPixel(x1, y1));
    const LineEnd b = lineEnd(mapping_, mapping_.toPixel(x2, y2));
    batch.lastX_ = x2, batch.lastY_ = y2;
    copyEnd(b, batch.lastEnd_);
    if (a.near && b.near) {
      // The usual short line of a figure, kept whole as the clip keeps it: b
      // taken as a + (b - a), which is b itself but where rounding moves it.
      const double bx = a.at.x + (b.at.x - a.at.x), by = a.at.y + (b.at.y - a.at.y);
      int xb = b.x, yb = b.y;
      if (bx != b.at.x || by != b.at.y) xb = roundPixel(bx), yb = roundPixel(by);
      walkLinePixels(mapping_.viewport, a.x, a.y, xb, yb, [&](int x, int y) { put(batch, runStart, x, y); });
    } else {
      addClipped(batch, a.at, b.at, runStart);
    }
    runs.back().pixelsEnd = uint32_t(batch.pixels_.size());
  }

 private:
  // A pixel of a line, but the one the line before has just set.
  static void put(LineBatch& batch, size_t runStart, int x, int y) {
    const uint32_t at = uint32_t(y * kScreenWidth + x);
    std::vector<uint32_t>& pixels = batch.pixels_;
    if (pixels.size() > runStart && pixels.back() == at) return;
    pixels.push_back(at);
  }
  static void copyEnd(const LineEnd& from, LineEnd& to) {
    to.at.x = from.at.x, to.at.y = from.at.y;
    to.x = from.x, to.y = from.y;
    to.near = from.near;
  }
  // A line with an end farther off the viewport: clipped to it first.
  void addClipped(LineBatch& batch, PixelPoint a, PixelPoint b, size_t runStart) const;

  PixelMapping mapping_;
};

// Sets the pixels of the batch's lines in order.
void drawBatch(GraphicsPlane& plane, const LineBatch& batch);

}  // namespace kolven::platform
