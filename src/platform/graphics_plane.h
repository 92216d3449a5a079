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
