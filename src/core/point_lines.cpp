#include "core/point_lines.h"

#include "core/number_format.h"
#include "core/text_line.h"

namespace kolven {

void appendPointLine(std::string& out, float x, float y) {
  // Both forms and the padding between them fit in one stack buffer: no
  // allocation and one append per point.
  char buf[3 * kMaxNumberText];
  char* end = appendSpacedForm(buf, x);
  const size_t pad = zonePadding(size_t(end - buf));
  for (size_t k = 0; k < pad; ++k) *end++ = ' ';
  end = appendSpacedForm(end, y);
  out.append(buf, end);
}

void PointLines::point(float x, float y) {
  appendPointLine(bytes_, x, y);
  bytes_.append("\r\n");
  ++lines_;
}

void PointLines::endPolyline() {
  bytes_.append("\r\n");
  ++lines_;
}

}  // namespace kolven
