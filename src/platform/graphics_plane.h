#pragma once
#include <cstdint>
#include <limits>
#include <vector>

namespace kolven::platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;

struct PixelRect {
  int left = 0, top = 0, right = kScreenWidth - 1, bottom = kScreenHeight - 1;  // both corners included
};

// World coordinates of the viewport's edges; y of the window grows downward.
struct WorldWindow {
  double left = 0, top = 0, right = kScreenWidth - 1, bottom = kScreenHeight - 1;
};

struct GraphicsPlane {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  PixelRect viewport;
  WorldWindow window;

  uint8_t at(int x, int y) const { return pixels[y * kScreenWidth + x]; }
};

struct PixelPoint {
  double x, y;
};

// A line's end in pixel space, and the pixel it is drawn from (see lineEnd
// in graphics_plane.cpp).
struct LineEnd {
  PixelPoint at{0, 0};
  int x = 0, y = 0;
  bool near = false;
};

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

// How world coordinates land in a viewport, with the terms every point takes
// worked out once: the same sums, so the same pixels.
struct PixelMapping {
  PixelRect viewport;
  double left, top, width, height;                  // the window's corner and size
  double toLeft, toTop, across, down;               // the viewport's, in pixels
  bool flatX, flatY;                                // a window of no width or height
  double nearLeft, nearTop, nearRight, nearBottom;  // the viewport and half a pixel around
  PixelMapping(const PixelRect& v, const WorldWindow& w);
};

// The viewport and world window of a plane as they were when it was made:
// finds the pixels of lines for a batch, on any thread.
class LineRaster {
 public:
  explicit LineRaster(const GraphicsPlane& plane) : mapping_(plane.viewport, plane.window) {}
  void add(LineBatch& batch, double x1, double y1, double x2, double y2, int colour) const;

 private:
  PixelMapping mapping_;
};

// Sets the pixels of the batch's lines in order.
void drawBatch(GraphicsPlane& plane, const LineBatch& batch);

void clearGraphics(GraphicsPlane& plane);
// Corners in any order; pulled inside the screen.
void setViewport(GraphicsPlane& plane, int x1, int y1, int x2, int y2);
void setWorldWindow(GraphicsPlane& plane, double left, double top, double right, double bottom);
// The window's edges land on the viewport's edge pixels.
PixelPoint worldToPixel(const GraphicsPlane& plane, double x, double y);
// Drawing in world coordinates, clipped to the viewport.
void drawLine(GraphicsPlane& plane, double x1, double y1, double x2, double y2, int colour);
void drawBox(GraphicsPlane& plane, double x1, double y1, double x2, double y2, int colour);
void fillBox(GraphicsPlane& plane, double x1, double y1, double x2, double y2, int colour);

}  // namespace kolven::platform
