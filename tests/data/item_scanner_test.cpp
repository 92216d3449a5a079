/*
 * Feeds byte strings to ItemScanner and checks which items come out and how the scan ends. The
 * parameterised cases run once with all the bytes in hand and once through sourceOf in small
 * chunks, and both must give the same list. The plain tests after them check the final result too,
 * which itemsIn drops, and which fault wins when two are present.
 */
#include "data/item_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kolven {
namespace {

// Stops at the first result other than Item, so End, TooLong and NotText look alike here; a test
// that needs to tell them apart has to call next itself.
std::vector<std::string> itemsIn(ItemScanner& scanner) {
  std::vector<std::string> items;
  std::string_view item;
  while (scanner.next(item) == ItemScanner::Next::Item) items.emplace_back(item);
  return items;
}

std::vector<std::string> itemsOf(std::string_view bytes) {
  ItemScanner scanner(bytes);
  return itemsIn(scanner);
}

// The bytes handed over a few at a time, as a file is read in chunks.
ItemScanner::Source sourceOf(std::string_view bytes) {
  // The lambda shortens its own view by what it copied, hence mutable, and returns 0 once the view
  // is empty. The viewed bytes themselves are not copied and must outlive the scanner.
  return [bytes](char* into, size_t size) mutable {
    const size_t n = std::min(size, bytes.size());
    bytes.copy(into, n);
    bytes.remove_prefix(n);
    return n;
  };
}

struct ScanCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> items;
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ItemScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ItemScannerTest, SplitsTheFileIntoItems) { EXPECT_EQ(itemsOf(GetParam().bytes), GetParam().items); }

// Every chunk boundary, inside an item, a separator or a CR LF, gives the same items.
TEST_P(ItemScannerTest, SameItemsWhenReadInChunks) {
  // In chunks of 2, "1 2 3\r\n4" arrives as "1 ", "2 ", "3\r", "\n4": the split CR LF must still
  // count as one line end.
  for (size_t chunk : {1, 2, 3, 5}) {
    ItemScanner scanner(sourceOf(GetParam().bytes), chunk);
    EXPECT_EQ(itemsIn(scanner), GetParam().items) << "chunks of " << chunk;
  }
}

using namespace std::string_literals;

// Blanks beside a comma or line end join it as one separator, so "5 ,6" gives two items, but a
// second comma leaves an empty item: "7,,8" gives "7", "", "8". The literal is split after \x1a
// because the hex escape would otherwise take in the digit 3.
INSTANTIATE_TEST_SUITE_P(
    Separators, ItemScannerTest,
    ::testing::Values(ScanCase{"BlanksCommaAndBlankComma", "1 2 3\r\n4,5 ,6\r\n", {"1", "2", "3", "4", "5", "6"}},
                      ScanCase{
                          "EmptyLineIsOneEmptyItem", "1 2 3\r\n\r\n4,5 ,6\r\n", {"1", "2", "3", "", "4", "5", "6"}},
                      ScanCase{"LineOfBlanksIsOneEmptyItem", "1\r\n   \r\n2\r\n", {"1", "", "2"}},
                      ScanCase{"DoubledCommas", "7,,8", {"7", "", "8"}},
                      ScanCase{"CommaAtLineEnd", "1,2,\r\n3\r\n", {"1", "2", "", "3"}},
                      ScanCase{"LeadingComma", ",1", {"", "1"}}, ScanCase{"LastNumberAtEndOfFile", "1 2", {"1", "2"}},
                      ScanCase{"BlanksBeforeLineEndAreOneSeparator", "1   \r\n2  ,  3", {"1", "2", "3"}},
                      ScanCase{"TrailingBlanksAtEndOfFile", "1 2   ", {"1", "2"}},
                      ScanCase{"LineFeedAloneEndsALine", "1\n\n2 \n3,\n4", {"1", "", "2", "3", "", "4"}},
                      ScanCase{"CarriageReturnAlone", "1\r2", {"1", "2"}},
                      ScanCase{"TabsAreBlanks", "1\t2 \t,3\t\r\n4", {"1", "2", "3", "4"}},
                      ScanCase{"EndMarkEndsTheItems",
                               "1 2\x1a"
                               "3 4",
                               {"1", "2"}},
                      ScanCase{"EndMarkAfterTheLastLine", "1\r\n2\r\n\x1a\x1a", {"1", "2"}},
                      ScanCase{"DoubleByteTextIsText", "\x82\xa0,\x83\x5c 1\xff", {"\x82\xa0", "\x83\x5c", "1\xff"}},
                      ScanCase{"TextItemsAreKept", "abc -1.5E+3x .5", {"abc", "-1.5E+3x", ".5"}},
                      ScanCase{"EmptyFile", "", {}}, ScanCase{"OnlyBlanks", "   ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemScanner, AnItemBeyondTheBoundIsTooLongHoweverItIsRead) {
  const std::string bound(ItemScanner::kMaxItemBytes, '7');
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    bool tooLong;
  };
  // Exactly kMaxItemBytes digits pass; one more is TooLong. The s suffix keeps the NUL, at which a
  // plain C string would end.
  const Case cases[] = {
      {bound + " 1", false},
      {"1 " + bound + "7 2", true},
      // Too long before the byte that is no text is reached, wherever a chunk ends.
      {"1 " + bound + "7\0"s, true},
      {"1 " + bound + "\0"s, false},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t(4096), size_t(100000), size_t(1) << 20}) {
      ItemScanner scanner(sourceOf(c.bytes), chunk);
      std::string_view item;
      ItemScanner::Next last = ItemScanner::Next::Item;
      while (last == ItemScanner::Next::Item) last = scanner.next(item);
      // True for the last two cases. tooLong is asked first below, so the third expects TooLong
      // although it ends in a NUL as well.
      const bool binary = c.bytes.back() == '\0';
      EXPECT_EQ(last, c.tooLong ? ItemScanner::Next::TooLong
                      : binary  ? ItemScanner::Next::NotText
                                : ItemScanner::Next::End)
          << c.bytes.size() << " bytes in chunks of " << chunk;
    }
  }
}

// The items before the first byte no text file holds, then NotText, however
// the bytes are read.
TEST(ItemScanner, ABinaryByteIsRefusedWhereItIsReached) {
  struct Case {
    std::string bytes;
    std::vector<std::string> before;
  };
  // "1 2\0 3" yields only "1", because an item that runs into the refused byte is not handed out.
  const Case cases[] = {
      {"\0"s, {}},
      {"1 2\0 3"s, {"1"}},
      {"1,\0"s
       "2"s,
       {"1"}},
      {"1\r\n\x0c"
       "2",
       {"1"}},
      {"1 \x1b[0m", {"1"}},
      {"1 2\x7f", {"1"}},
      {"1 \x01\x1a", {"1"}},
      {"1 " + std::string(3 * ItemScanner::kMaxItemBytes, '\0'), {"1"}},  // not too long: no text
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t(1), size_t(3), size_t(4096)}) {
      ItemScanner scanner(sourceOf(c.bytes), chunk);
      std::vector<std::string> items;
      std::string_view item;
      ItemScanner::Next last;
      while ((last = scanner.next(item)) == ItemScanner::Next::Item) items.emplace_back(item);
      EXPECT_EQ(last, ItemScanner::Next::NotText)
          << ::testing::PrintToString(c.bytes.substr(0, 12)) << " chunk " << chunk;
      EXPECT_EQ(items, c.before) << ::testing::PrintToString(c.bytes.substr(0, 12)) << " chunk " << chunk;
    }
  }
}

// A sparse or endless file of NUL bytes is refused in its first chunk.
TEST(ItemScanner, EndlessNulBytesAreRefusedAtTheFirstChunk) {
  size_t chunksRead = 0;
  // This source never returns 0, so a scanner that read on to find an end before refusing would
  // not come back from next.
  ItemScanner scanner(
      [&chunksRead](char* into, size_t size) {
        ++chunksRead;
        std::fill(into, into + size, '\0');
        return size;
      },
      4096);
  std::string_view item;
  EXPECT_EQ(scanner.next(item), ItemScanner::Next::NotText);
  EXPECT_EQ(chunksRead, 1u);
}

}  // namespace
}  // namespace kolven
