#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/number_format.h"

namespace kolven {

// The point lines of a line-data file as finished bytes: each point is x in
// spaced form, a zone separator and y in spaced form, then CR LF; an empty line
// closes each polyline. Built where the points are made (on the workers), so
// that the file only appends the bytes. A point the same as the last one (the
// shared end of neighbouring segments) copies that one's line instead of
// forming its numbers again.
class PointLines {
 public:
  void point(float x, float y);
  void endPolyline();
  // A two-point polyline: both points and the empty line.
  void segment(float x1, float y1, float x2, float y2) {
    point(x1, y1);
    point(x2, y2);
    endPolyline();
  }

  std::string_view bytes() const { return bytes_; }
  int64_t lineCount() const { return lines_; }
  // True when a coordinate was infinite or not a number, which no file may hold.
  bool holdsNonFinite() const { return nonFinite_; }
  void clear() {
    bytes_.clear();
    lines_ = 0;
    lastLength_ = 0;
    nonFinite_ = false;
  }

 private:
  std::string bytes_;
  int64_t lines_ = 0;
  // The last point's line with its line end (none yet while lastLength_ is 0),
  // and its coordinates as bits, so that 0 and -0 stay apart.
  char last_[3 * kMaxNumberText + 2];
  size_t lastLength_ = 0;
  uint32_t lastX_ = 0, lastY_ = 0;
  bool nonFinite_ = false;
};

}  // namespace kolven
