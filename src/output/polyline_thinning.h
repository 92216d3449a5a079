#pragma once
#include <cstddef>
#include <vector>

namespace kolven {

// A point of a picture's polyline: figure or page coordinates, as floats.
struct PicturePoint {
  float x, y;
  bool operator==(const PicturePoint&) const = default;
};

// Leaves out the points of a polyline that lie within a tolerance of the line
// through the points kept around them (sleeve fitting: each kept point starts a
// cone of the directions that pass within the tolerance of every point since).
// Fed one point at a time; what it keeps depends on the polyline alone.
class PolylineThinning {
 public:
  explicit PolylineThinning(double tolerance) : tolerance_(tolerance) {}
  // The first point, kept.
  void start(double x, double y);
  // The next point: false when it continues the line through the last one,
  // which is then left out; true when the last one must be kept (the
  // caller then keeps it; the next point starts from it).
  bool next(double x, double y);

 private:
  void restart(double x, double y);
  double tolerance_;
  double anchorX_ = 0, anchorY_ = 0, lastX_ = 0, lastY_ = 0;
  bool cone_ = false;
  // The cone's sides as directions from the anchor, the low one clockwise of
  // the high one by less than a half turn.
  double lowX_ = 0, lowY_ = 0, highX_ = 0, highY_ = 0;
  double farthest_ = 0;
};

// The points of a polyline of count points (at least one) that the thinning
// keeps: its first and its last, and those between where it turns away from
// the line through the points kept before. kept is overwritten.
void thinPolyline(const PicturePoint* points, size_t count, double tolerance, std::vector<PicturePoint>& kept);

}  // namespace kolven
