#pragma once
#include <cstdint>
#include <string_view>

namespace kolven {

// Where a figure puts its segments in a file-making run: the open line-data
// file, in the program. Two-point polylines, each closed by endPolyline.
class PolylineSink {
 public:
  virtual void writePoint(float x, float y) = 0;
  virtual void endPolyline() = 0;
  // Point lines already formed (PointLines), holding lineCount lines.
  virtual void writeFinished(std::string_view bytes, int64_t lineCount) = 0;

 protected:
  ~PolylineSink() = default;
};

}  // namespace kolven
