#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kolven {

// Walks the items of a data file: numbers separated by blanks, one comma, or a
// line end (CR LF, CR or LF alone); a tab counts as a blank. An empty line or two
// commas in a row give an empty item. The end-of-file mark (26) ends the
// items. The bytes come from a source a chunk at a time, so a file of any
// length is read in bounded memory; only the bytes up to the last item asked
// for and its separator are ever looked at.
class ItemScanner {
 public:
  // An item longer than this is no number of a data file.
  static constexpr size_t kMaxItemBytes = 64 * 1024;
  // Fills into with up to size bytes and returns how many; 0 at the end.
  using Source = std::function<size_t(char* into, size_t size)>;

  enum class Next { Item, End, TooLong, NotText };

  // The bytes all in hand.
  explicit ItemScanner(std::string_view bytes);
  // Bytes read from the source in chunks of the given size.
  ItemScanner(Source source, size_t chunkBytes);

  // The next item's text (empty for an empty item); End when the file holds no
  // further item; TooLong for an item beyond kMaxItemBytes; NotText when the
  // bytes reached hold one that no text file holds (NUL, a control character
  // other than tab, CR, LF and the end mark, or DEL).
  Next next(std::string_view& item);
  // After End: true when the end mark ended the items, not the end of the bytes.
  bool endedAtMark() const;

  // True when the scan is at the start of an item between these two bytes,
  // whatever came before them (unless the items ended before): right after a
  // line feed or a comma, after a CR not followed by a line feed, and between
  // a blank and a byte that is no blank, comma or line end. Bytes cut there
  // and scanned part by part give the items of the whole.
  static bool startsItem(char before, char after);

 private:
  bool refill();
  bool peek(char& c);
  bool atNotText() const;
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
