#include "data/item_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolven {
namespace {

std::vector<std::string> itemsOf(std::string_view bytes) {
  ItemScanner scanner{bytes, 0, {}};
  std::vector<std::string> items;
  std::string_view item;
  while (nextItem(scanner, item)) items.emplace_back(item);
  return items;
}

struct ScanCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> items;
};

class ItemScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ItemScannerTest, SplitsTheFileIntoItems) {
  EXPECT_EQ(itemsOf(GetParam().bytes), GetParam().items);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Separators, ItemScannerTest,
    ::testing::Values(
        ScanCase{"BlanksCommaAndBlankComma", "1 2 3\r\n4,5 ,6\r\n", {"1", "2", "3", "4", "5", "6"}},
        ScanCase{"EmptyLineIsOneEmptyItem", "1 2 3\r\n\r\n4,5 ,6\r\n", {"1", "2", "3", "", "4", "5", "6"}},
        ScanCase{"LineOfBlanksIsOneEmptyItem", "1\r\n   \r\n2\r\n", {"1", "", "2"}},
        ScanCase{"DoubledCommas", "7,,8", {"7", "", "8"}},
        ScanCase{"CommaAtLineEnd", "1,2,\r\n3\r\n", {"1", "2", "", "3"}},
        ScanCase{"LeadingComma", ",1", {"", "1"}},
        ScanCase{"LastNumberAtEndOfFile", "1 2", {"1", "2"}},
        ScanCase{"BlanksBeforeLineEndAreOneSeparator", "1   \r\n2  ,  3", {"1", "2", "3"}},
        ScanCase{"TrailingBlanksAtEndOfFile", "1 2   ", {"1", "2"}},
        ScanCase{"LineFeedAloneEndsALine", "1\n\n2 \n3,\n4", {"1", "", "2", "3", "", "4"}},
        ScanCase{"CarriageReturnAlone", "1\r2", {"1", "2"}},
        ScanCase{"TabsAreBlanks", "1\t2 \t,3\t\r\n4", {"1", "2", "3", "4"}},
        ScanCase{"NulInsideAnItemIsDropped", "1\0 2\0\0"s "5,\0"s, {"1", "25", ""}},
        ScanCase{"TextItemsAreKept", "abc -1.5E+3x .5", {"abc", "-1.5E+3x", ".5"}},
        ScanCase{"EmptyFile", "", {}},
        ScanCase{"OnlyBlanks", "   ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolven
