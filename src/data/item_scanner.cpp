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

  const size_t start = position_;
  while (position_ < window_.size() && !endsItem(window_[position_])) ++position_;
  const std::string_view first = window_.substr(start, position_ - start);
  if (first.size() > kMaxItemBytes) return Next::TooLong;
  if (position_ < window_.size() && std::memchr(first.data(), '\0', first.size()) == nullptr) {
    // The usual item: whole in this chunk and without NUL bytes.
    item = first;
  } else {
    // The item runs on into the next chunks, or holds NUL bytes: gathered here.
    item_.clear();
    appendWithoutNul(item_, first);
    size_t length = first.size();
    while (position_ >= window_.size() && refill()) {
      const size_t from = position_;
      while (position_ < window_.size() && !endsItem(window_[position_])) ++position_;
      length += position_ - from;
      if (length > kMaxItemBytes) return Next::TooLong;
      appendWithoutNul(item_, window_.substr(from, position_ - from));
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

}  // namespace kolven
