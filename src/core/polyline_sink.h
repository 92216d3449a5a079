#pragma once
#include "core/point_lines.h"

namespace kolven {

// Where a figure puts its segments in a file-making run: the open line-data
// file, in the program. Two-point polylines, each closed by endPolyline.
class PolylineSink {
 public:
  virtual void writePoint(float x, float y) = 0;
  virtual void endPolyline() = 0;
  // Point lines already formed, on the figure's workers.
  virtual void writeFinished(const PointLines& lines) = 0;

 protected:
  ~PolylineSink() = default;
};

}  // namespace kolven
