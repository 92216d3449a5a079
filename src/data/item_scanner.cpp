#include "data/item_scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kolven {
namespace {

// The end-of-file mark of old text files: the data end there.
constexpr char kEndMark = 26;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A byte no text file holds: NUL, DEL and the control characters other than
// tab, CR, LF and the end mark. Bytes 128 to 255 are double-byte text.
constexpr bool isNotText(unsigned char c) {
  return (c < 32 && c != '\t' && c != '\r' && c != '\n' && c != uint8_t(kEndMark)) || c == 127;
}

// The bytes that end an item: its separators, the end mark, and a byte that
// is no text, which the scanner refuses at once.
constexpr auto kEndsItem = [] {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 256; ++c) ends[size_t(c)] = isNotText(uint8_t(c));
  for (char c : {' ', '\t', ',', '\r', '\n', kEndMark}) ends[uint8_t(c)] = true;
  return ends;
}();

bool endsItem(char c) { return kEndsItem[uint8_t(c)]; }

}  // namespace

ItemScanner::ItemScanner(std::string_view bytes) : window_(bytes) {}

ItemScanner::ItemScanner(Source source, size_t chunkBytes) : source_(std::move(source)), buffer_(chunkBytes, '\0') {}

bool ItemScanner::refill() {
  if (!source_) return false;
  // An item still shown from the chunk moves to the scanner's own copy first.
  if (held_ && !held_->empty() && held_->data() >= buffer_.data() && held_->data() < buffer_.data() + buffer_.size()) {
    item_.assign(*held_);
    *held_ = item_;
  }
  const size_t got = source_(buffer_.data(), buffer_.size());
  window_ = std::string_view(buffer_.data(), got);
  position_ = 0;
  return got > 0;
}

// The next byte, false at the end of the bytes or at the end mark.
bool ItemScanner::peek(char& c) {
  if (position_ >= window_.size() && !refill()) return false;
  c = window_[position_];
  return c != kEndMark;
}

bool ItemScanner::atNotText() const { return position_ < window_.size() && isNotText(uint8_t(window_[position_])); }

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
  do {
    while (position_ < window_.size() && isBlank(window_[position_])) ++position_;
  } while (position_ >= window_.size() && refill());
}

ItemScanner::Next ItemScanner::next(std::string_view& item) {
  skipBlanks();
  char c;
  if (!peek(c)) return Next::End;
  if (consumeLineEnd()) {
    item = {};
    return Next::Item;
  }

  // An item is too long at its byte kMaxItemBytes + 1, which is looked at no
  // further, and a byte that is no text ends a shorter one: where the chunks
  // begin never changes which of the two is found.
  const size_t start = position_;
  size_t limit = std::min(window_.size(), start + kMaxItemBytes + 1);
  while (position_ < limit && !endsItem(window_[position_])) ++position_;
  const std::string_view first = window_.substr(start, position_ - start);
  if (first.size() > kMaxItemBytes) return Next::TooLong;
  if (atNotText()) return Next::NotText;
  if (position_ < window_.size()) {
    // The usual item: whole in this chunk.
    item = first;
  } else {
    // The item runs on into the next chunks: gathered here.
    item_.assign(first);
    while (position_ >= window_.size() && refill()) {
      const size_t from = position_;
      limit = std::min(window_.size(), from + (kMaxItemBytes + 1 - item_.size()));
      while (position_ < limit && !endsItem(window_[position_])) ++position_;
      if (item_.size() + (position_ - from) > kMaxItemBytes) return Next::TooLong;
      if (atNotText()) return Next::NotText;
      item_.append(window_.substr(from, position_ - from));
    }
    item = item_;
  }

  // The separator may lie in the next chunk; the item stays readable meanwhile.
  held_ = &item;
  if (peek(c)) {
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
  }
  held_ = nullptr;
  return Next::Item;
}

bool ItemScanner::endedAtMark() const { return position_ < window_.size() && window_[position_] == kEndMark; }

bool ItemScanner::startsItem(char before, char after) {
  if (before == '\n' || before == ',') return true;
  if (before == '\r') return after != '\n';
  return isBlank(before) && !isBlank(after) && after != ',' && after != '\r' && after != '\n';
}

}  // namespace kolven
