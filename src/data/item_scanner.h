#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kolven {

// Walks the items of a data file: numbers separated by blanks, one comma, or a
// line end (CR LF, CR or LF alone); a tab counts as a blank. An empty line or two
// commas in a row give an empty item. The bytes come from a source a chunk at
// a time, so a file of any length is read in bounded memory.
class ItemScanner {
 public:
  // An item longer than this (NUL bytes included) is no number of a data file.
  static constexpr size_t kMaxItemBytes = 64 * 1024;
  // Fills into with up to size bytes and returns how many; 0 at the end.
  using Source = std::function<size_t(char* into, size_t size)>;

  enum class Next { Item, End, TooLong };

  // The bytes all in hand.
  explicit ItemScanner(std::string_view bytes);
  // Bytes read from the source in chunks of the given size.
  ItemScanner(Source source, size_t chunkBytes);

  // The next item's text without NUL bytes (empty for an empty item); End when
  // the file holds no further item; TooLong for an item beyond kMaxItemBytes.
  Next next(std::string_view& item);

 private:
  bool refill();
  bool peek(char& c);
  bool consumeLineEnd();
  void skipBlanks();

  Source source_;
  std::string buffer_;
  std::string_view window_;
  size_t position_ = 0;
  std::string item_;
  std::string_view* held_ = nullptr;  // the item being returned, while its separator is read
};

}  // namespace kolven
