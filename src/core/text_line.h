#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kolven {

// Builds one line of text from items: texts, numbers in their spaced or display
// forms, and zone separators that pad to the next multiple of 14 columns
// (columns counted from 0; 14 blanks when already on a multiple). Columns are
// bytes, so a double-byte character takes two. The line end is the writer's.
// Blanks from a column (counted from 0) to the next zone boundary.
size_t zonePadding(size_t column);

class TextLine {
 public:
  TextLine& text(std::string_view s);
  TextLine& spaced(float value);
  TextLine& spaced(int16_t value);
  TextLine& display(float value);
  TextLine& display(int16_t value);
  TextLine& zone();

  std::string_view view() const { return buffer_; }
  const std::string& str() const { return buffer_; }
  void clear() { buffer_.clear(); }

 private:
  std::string buffer_;
};

}  // namespace kolven
