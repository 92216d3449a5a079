/*
 * Builds a line by appending each item to one string, whose length doubles as the current column;
 * the appending calls return the line itself for chaining.
 */
#include "core/text_line.h"

#include "core/number_format.h"

namespace kolven {

namespace {
constexpr size_t kZoneWidth = 14;
}

TextLine& TextLine::text(std::string_view s) {
  buffer_.append(s);
  return *this;
}

namespace {

// Naming Value at the call picks the matching overload of the form function, whose result marks
// the end of the characters written to buf.
template <class Value>
void appendForm(std::string& buffer, char* (*append)(char*, Value), Value value) {
  char buf[kMaxNumberText];
  buffer.append(buf, append(buf, value));
}

}  // namespace

TextLine& TextLine::spaced(float value) {
  appendForm<float>(buffer_, appendSpacedForm, value);
  return *this;
}

TextLine& TextLine::spaced(int16_t value) {
  appendForm<int16_t>(buffer_, appendSpacedForm, value);
  return *this;
}

TextLine& TextLine::display(float value) {
  appendForm<float>(buffer_, appendDisplayForm, value);
  return *this;
}

TextLine& TextLine::display(int16_t value) {
  appendForm<int16_t>(buffer_, appendDisplayForm, value);
  return *this;
}

// Gives 1 to 14, never 0: column 30 is 2 past a boundary, so 12 blanks lead to 42.
size_t zonePadding(size_t column) { return kZoneWidth - column % kZoneWidth; }

TextLine& TextLine::zone() {
  buffer_.append(zonePadding(buffer_.size()), ' ');
  return *this;
}

}  // namespace kolven
