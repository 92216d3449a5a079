#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kolven {

// Walks the items of a data file: numbers separated by blanks, one comma, or a
// line end (CR LF, CR or LF alone); a tab counts as a blank. An empty line or two
// commas in a row give an empty item.
struct ItemScanner {
  std::string_view bytes;
  size_t position = 0;
  std::string scratch;  // an item's text with its NUL bytes dropped
};

// The next item's text, without NUL bytes (empty for an empty item), or false
// when the file holds no further item.
bool nextItem(ItemScanner& scanner, std::string_view& item);

}  // namespace kolven
