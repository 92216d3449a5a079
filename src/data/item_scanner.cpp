#include "data/item_scanner.h"

#include <cstring>

namespace kolven {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool endsItem(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

void appendWithoutNul(std::string& out, std::string_view part) {
  if (std::memchr(part.data(), '\0', part.size()) == nullptr) {
    out.append(part);
    return;
  }
  for (char c : part)
    if (c != '\0') out.push_back(c);
}

}  // namespace

ItemScanner::ItemScanner(std::string_view bytes) : window_(bytes) {}

ItemScanner::ItemScanner(Source source, size_t chunkBytes) : source_(std::move(source)), buffer_(chunkBytes, '\0') {}

bool ItemScanner::refill() {
  if (!source_) return false;
  const size_t got = source_(buffer_.data(), buffer_.size());
  window_ = std::string_view(buffer_.data(), got);
  position_ = 0;
  return got > 0;
}

bool ItemScanner::peek(char& c) {
  if (position_ >= window_.size() && !refill()) return false;
  c = window_[position_];
  return true;
}

// A line end at the position: CR with an optional LF, or LF alone.
bool ItemScanner::consumeLineEnd() {
  char c;
  if (!peek(c)) return false;
  if (c == '\r') {
    ++position_;
    if (peek(c) && c == '\n') ++position_;
    return true;
  }
  if (c == '\n') {
    ++position_;
    return true;
  }
  return false;
}

void ItemScanner::skipBlanks() {
  char c;
  while (peek(c) && isBlank(c)) ++position_;
}

ItemScanner::Next ItemScanner::next(std::string_view& item) {
  skipBlanks();
  char c;
  if (!peek(c)) return Next::End;
  if (consumeLineEnd()) {
    item = {};
    return Next::Item;
  }

  // The item may run over several chunks; its text is gathered here.
  item_.clear();
  size_t length = 0;
  for (;;) {
    const size_t start = position_;
    while (position_ < window_.size() && !endsItem(window_[position_])) ++position_;
    length += position_ - start;
    if (length > kMaxItemBytes) return Next::TooLong;
    appendWithoutNul(item_, window_.substr(start, position_ - start));
    if (position_ < window_.size() || !refill()) break;
  }
  item = item_;

  if (!peek(c)) return Next::Item;
  if (c == ',') {
    ++position_;
  } else if (!consumeLineEnd()) {
    // Ended by a blank: the blanks, then one comma or one line end, are one separator.
    skipBlanks();
    if (peek(c) && c == ',')
      ++position_;
    else
      consumeLineEnd();
  }
  return Next::Item;
}

}  // namespace kolven
