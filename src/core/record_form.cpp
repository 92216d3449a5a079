/*
 * Joins values into one comma-separated record and takes such records apart again, item by item.
 * The writer puts a comma before each item but the first. The reader moves a single position
 * forward through the bytes, and nextNumber() gets its item from nextText(), so callers must ask
 * for items in the order the file holds them. The reader keeps only a view: the bytes must outlive
 * it.
 */
#include "core/record_form.h"

#include "core/number_format.h"

namespace kolven {

void RecordWriter::separate() {
  if (!first_) buffer_ += ',';
  first_ = false;
}

RecordWriter& RecordWriter::text(std::string_view s) {
  separate();
  buffer_ += '"';
  buffer_.append(s);
  buffer_ += '"';
  return *this;
}

RecordWriter& RecordWriter::number(float value) {
  separate();
  buffer_ += bareForm(value);
  return *this;
}

RecordWriter& RecordWriter::number(int16_t value) {
  separate();
  buffer_ += bareForm(value);
  return *this;
}

namespace {

constexpr char kEndOfFileMark = 26;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

RecordReader::RecordReader(std::string_view bytes) : bytes_(bytes) {
  // The cut comes before any parsing, so a mark between quotes also ends the bytes and leaves that
  // text unclosed.
  size_t mark = bytes_.find(kEndOfFileMark);
  if (mark != std::string_view::npos) bytes_ = bytes_.substr(0, mark);
}

bool RecordReader::atEnd() const {
  for (size_t i = pos_; i < bytes_.size(); ++i) {
    if (!isBlank(bytes_[i]) && !isLineEnd(bytes_[i])) return false;
  }
  return true;
}

std::optional<std::string> RecordReader::nextText() {
  // A comma with only blanks or line ends after it yields no further item here: "1," gives "1",
  // then nothing, while "1,,2" gives "1", "" and "2".
  if (atEnd()) {
    pos_ = bytes_.size();
    return std::nullopt;
  }
  // A line end right after a comma closes an empty item; elsewhere it only
  // separates, so empty lines are skipped.
  while (pos_ < bytes_.size() && (isBlank(bytes_[pos_]) || (!afterComma_ && isLineEnd(bytes_[pos_])))) {
    ++pos_;
  }
  afterComma_ = false;
  auto isSeparator = [](char c) { return c == ',' || isLineEnd(c); };
  std::string item;
  if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
    size_t close = bytes_.find('"', pos_ + 1);
    if (close == std::string_view::npos) {
      endsInsideItem_ = true;
      pos_ = bytes_.size();
      return std::nullopt;
    }
    item.assign(bytes_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    while (pos_ < bytes_.size() && !isSeparator(bytes_[pos_])) ++pos_;
  } else {
    size_t end = pos_;
    while (end < bytes_.size() && !isSeparator(bytes_[end])) ++end;
    // Only the item loses its trailing blanks; the position still moves to the separator, which
    // the step below consumes.
    size_t last = end;
    while (last > pos_ && isBlank(bytes_[last - 1])) --last;
    item.assign(bytes_.substr(pos_, last - pos_));
    pos_ = end;
  }
  if (pos_ < bytes_.size()) {
    char c = bytes_[pos_++];
    if (c == ',') {
      afterComma_ = true;
    } else if (c == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') {
      ++pos_;
    }
  }
  return item;
}

std::optional<float> RecordReader::nextNumber() {
  std::optional<std::string> item = nextText();
  // Cleared before the item is checked, so a read at the end does not keep the flag of an earlier
  // number.
  lastNumberTooLarge_ = false;
  if (!item) return std::nullopt;
  if (const std::optional<float> value = parseNumberInRange(*item)) return value;
  lastNumberTooLarge_ = true;
  return parseLeadingNumber(*item);
}

}  // namespace kolven
