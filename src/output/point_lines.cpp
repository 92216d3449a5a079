/*
 * Builds point lines as bytes, copying the previous line when a point repeats.
 */
#include "output/point_lines.h"

#include <bit>
#include <cmath>

#include "core/number_format.h"
#include "core/text_line.h"

namespace kolven {

namespace {

// Both forms and the padding between them: at most 3 * kMaxNumberText bytes.
char* formPointLine(char* out, float x, float y) {
  char* end = appendSpacedForm(out, x);
  const size_t pad = zonePadding(size_t(end - out));
  for (size_t k = 0; k < pad; ++k) *end++ = ' ';
  return appendSpacedForm(end, y);
}

}  // namespace

void PointLines::point(float x, float y) {
  ++lines_;
  const uint32_t xBits = std::bit_cast<uint32_t>(x), yBits = std::bit_cast<uint32_t>(y);
  if (lastLength_ == 0 || xBits != lastX_ || yBits != lastY_) {
    char* end = formPointLine(last_, x, y);
    *end++ = '\r';
    *end++ = '\n';
    lastLength_ = size_t(end - last_);
    lastX_ = xBits;
    lastY_ = yBits;
    // A copied line needs no check: its bits were tested when it was formed, and clear() resets
    // both together.
    if (!std::isfinite(x) || !std::isfinite(y)) nonFinite_ = true;
  }
  bytes_.append(last_, lastLength_);
}

// The last point's line stays, so two segments sharing an end form three lines and copy the
// fourth.
void PointLines::endPolyline() {
  bytes_.append("\r\n");
  ++lines_;
}

}  // namespace kolven
