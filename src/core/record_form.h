#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolven {

// A text a record can store between its quotes: one without a double quote.
inline bool storableText(std::string_view s) { return s.find('"') == std::string_view::npos; }

// The comma-separated records of the parameter file.
class RecordWriter {
 public:
  // "..." unchanged. A double quote inside would end the item early when read
  // back; the caller must refuse such a text before writing.
  RecordWriter& text(std::string_view s);
  RecordWriter& number(float value);                 // bare form
  RecordWriter& number(int16_t value);               // bare form
  std::string_view view() const { return buffer_; }  // without the line end

 private:
  void separate();
  std::string buffer_;
  bool first_ = true;
};

// Reads items one after another from the bytes of a parameter file. Items are
// separated by "," or by a line end (CR LF, a lone LF or a lone CR); blanks
// before an item are skipped; a quoted text runs to its closing quote and may
// hold commas. Items are counted, not lines:
// - empty lines between items are skipped, but "," followed by nothing (",,",
//   or "," at a line end) is an empty item: the text "" or the number 0;
// - an unquoted item runs to the next "," or line end, trailing blanks cut;
// - after a closing quote, anything up to the separator is ignored;
// - a number item is read as the number at its start ("12 " and "12abc" give
//   12, "abc" gives 0); a quoted item read as a number reads its inside;
// - code 26 (the end-of-file mark) ends the bytes;
// - a quoted text that never closes is no item: the read returns nothing and
//   endsInsideItem() turns true, so a damaged file can be told from a short one.
class RecordReader {
 public:
  explicit RecordReader(std::string_view bytes);

  // True when nothing but blanks and line ends is left.
  bool atEnd() const;
  // The next item as text (quotes removed); nothing at the end of the bytes.
  std::optional<std::string> nextText();
  // The next item as a number; nothing at the end of the bytes. A number
  // beyond single precision reads as the largest value of its sign and turns
  // lastNumberTooLarge() true until the next number is read.
  std::optional<float> nextNumber();
  // True once the bytes ended inside a quoted text.
  bool endsInsideItem() const { return endsInsideItem_; }
  bool lastNumberTooLarge() const { return lastNumberTooLarge_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
  bool afterComma_ = false;
  bool endsInsideItem_ = false;
  bool lastNumberTooLarge_ = false;
};

}  // namespace kolven
