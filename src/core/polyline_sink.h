#pragma once
#include "core/point_lines.h"

namespace kolven {

// Where a figure puts its segments in a file-making run: the open line-data
// file, in the program. The point lines come formed, on the figure's workers.
class PolylineSink {
 public:
  virtual void writeFinished(const PointLines& lines) = 0;

 protected:
  ~PolylineSink() = default;
};

}  // namespace kolven
