/*
 * Builds one line of text piece by piece in buffer_; each method appends at the end and returns
 * the line, so calls can be chained.
 */
#include "app/text_line.h"

#include "app/number_format.h"

namespace kolven {

namespace {
constexpr size_t kZoneWidth = 14;
}

TextLine& TextLine::text(std::string_view s) {
  buffer_.append(s);
  return *this;
}

TextLine& TextLine::spaced(float value) {
  char buf[kMaxNumberText];
  buffer_.append(buf, appendSpacedForm(buf, value));
  return *this;
}

TextLine& TextLine::spaced(int16_t value) {
  char buf[kMaxNumberText];
  buffer_.append(buf, appendSpacedForm(buf, value));
  return *this;
}

TextLine& TextLine::display(float value) {
  char buf[kMaxNumberText];
  buffer_.append(buf, appendDisplayForm(buf, value));
  return *this;
}

TextLine& TextLine::display(int16_t value) {
  char buf[kMaxNumberText];
  buffer_.append(buf, appendDisplayForm(buf, value));
  return *this;
}

TextLine& TextLine::zone() {
  // Adds 1 to 14 blanks, never none: a line of 5 characters gets 9, and one already at 14 gets a
  // whole zone more, to 28.
  buffer_.append(kZoneWidth - buffer_.size() % kZoneWidth, ' ');
  return *this;
}

}  // namespace kolven
