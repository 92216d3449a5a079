#include "output/polyline_thinning.h"

#include <algorithm>
#include <cmath>

namespace kolven {

namespace {

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

void PolylineThinning::start(double x, double y) {
  anchorX_ = lastX_ = x;
  anchorY_ = lastY_ = y;
  cone_ = false;
  farthest_ = 0;
}

void PolylineThinning::restart(double x, double y) {
  start(lastX_, lastY_);
  next(x, y);
}

bool PolylineThinning::next(double x, double y) {
  const double dx = x - anchorX_, dy = y - anchorY_, d = std::sqrt(dx * dx + dy * dy);
  if (d <= tolerance_ && !cone_) {
    lastX_ = x;
    lastY_ = y;
    return false;
  }
  if (cone_) {
    // Turning back short of the farthest point so far would cut that point off.
    const bool back = d + tolerance_ < farthest_;
    const bool inside = cross(lowX_, lowY_, dx, dy) >= 0 && cross(dx, dy, highX_, highY_) >= 0;
    if (back || !inside) {
      restart(x, y);
      return true;
    }
  }
  if (d > tolerance_) {
    // The directions from the anchor that pass within the tolerance of this
    // point: this one turned either way by the angle whose sine is tolerance / d.
    const double sine = tolerance_ / d, cosine = std::sqrt(1 - sine * sine);
    const double lowX = dx * cosine + dy * sine, lowY = dy * cosine - dx * sine;
    const double highX = dx * cosine - dy * sine, highY = dy * cosine + dx * sine;
    if (!cone_) {
      cone_ = true;
      lowX_ = lowX;
      lowY_ = lowY;
      highX_ = highX;
      highY_ = highY;
    } else {
      // Both sides lie within a half turn of this direction, so the sign of
      // the cross product tells which of two is the narrower.
      if (cross(lowX_, lowY_, lowX, lowY) > 0) {
        lowX_ = lowX;
        lowY_ = lowY;
      }
      if (cross(highX, highY, highX_, highY_) > 0) {
        highX_ = highX;
        highY_ = highY;
      }
    }
  }
  farthest_ = std::max(farthest_, d);
  lastX_ = x;
  lastY_ = y;
  return false;
}

void thinPolyline(const PicturePoint* points, size_t count, double tolerance, std::vector<PicturePoint>& kept) {
  kept.assign(points, points + std::min<size_t>(count, 1));
  if (count < 2) return;
  PolylineThinning thinning(tolerance);
  thinning.start(points[0].x, points[0].y);
  for (size_t k = 1; k < count; ++k)
    if (thinning.next(points[k].x, points[k].y)) kept.push_back(points[k - 1]);
  kept.push_back(points[count - 1]);
}

}  // namespace kolven
