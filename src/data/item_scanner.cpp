#include "data/item_scanner.h"

namespace kolven {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool endsItem(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// A line end at the position: CR with an optional LF, or LF alone.
bool consumeLineEnd(ItemScanner& s) {
  const std::string_view b = s.bytes;
  if (s.position < b.size() && b[s.position] == '\r') {
    ++s.position;
    if (s.position < b.size() && b[s.position] == '\n') ++s.position;
    return true;
  }
  if (s.position < b.size() && b[s.position] == '\n') {
    ++s.position;
    return true;
  }
  return false;
}

void skipBlanks(ItemScanner& s) {
  while (s.position < s.bytes.size() && isBlank(s.bytes[s.position])) ++s.position;
}

}  // namespace

bool nextItem(ItemScanner& s, std::string_view& item) {
  const std::string_view b = s.bytes;
  skipBlanks(s);
  if (s.position >= b.size()) return false;
  if (consumeLineEnd(s)) {
    item = {};
    return true;
  }

  const size_t start = s.position;
  bool hasNul = false;
  while (s.position < b.size() && !endsItem(b[s.position])) {
    hasNul |= b[s.position] == '\0';
    ++s.position;
  }
  item = b.substr(start, s.position - start);
  if (hasNul) {
    s.scratch.clear();
    for (char c : item)
      if (c != '\0') s.scratch.push_back(c);
    item = s.scratch;
  }

  if (s.position >= b.size()) return true;
  const char end = b[s.position];
  if (end == ',') {
    ++s.position;
  } else if (!consumeLineEnd(s)) {
    // Ended by a blank: the blanks, then one comma or one line end, are one separator.
    skipBlanks(s);
    if (s.position < b.size() && b[s.position] == ',')
      ++s.position;
    else
      consumeLineEnd(s);
  }
  return true;
}

}  // namespace kolven
