#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolven {

// The comma-separated records of the parameter file.
class RecordWriter {
 public:
  RecordWriter& text(std::string_view s);  // "..." unchanged; must hold no double quote
  RecordWriter& number(float value);       // bare form
  RecordWriter& number(int16_t value);     // bare form
  std::string_view view() const { return buffer_; }  // without the line end

 private:
  void separate();
  std::string buffer_;
  bool first_ = true;
};

// Reads items one after another from the bytes of a parameter file. Items are
// separated by "," or by a line end; blanks before an item are skipped; a quoted
// text runs to its closing quote and may hold commas.
class RecordReader {
 public:
  explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

  // True when nothing but blanks and line ends is left.
  bool atEnd() const;
  // The next item as text (quotes removed); nothing at the end of the bytes.
  std::optional<std::string> nextText();
  // The next item as a number; nothing at the end of the bytes.
  std::optional<float> nextNumber();

 private:
  std::optional<std::string> nextRawItem(bool* quoted);
  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace kolven
