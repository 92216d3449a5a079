/*
 * Checks how TextLine builds a line from chained items, above all how zone pads with blanks to the
 * next multiple of 14 columns.
 */
#include "core/text_line.h"

#include <gtest/gtest.h>

#include <string>

namespace kolven {
namespace {

TEST(TextLine, ZoneSeparatorPadsToTheNextMultipleOf14) {
  TextLine line;
  line.spaced(1.5f).zone().spaced(2.0f);
  EXPECT_EQ(line.str(), " 1.5" + std::string(10, ' ') + " 2 ");

  line.clear();
  // The minus sign takes the place of the leading blank, so it stands right at column 14.
  line.spaced(1.5f).zone().spaced(-2.0f);
  EXPECT_EQ(line.str().find('-'), 14u);
}

TEST(TextLine, ZoneOnABoundaryWritesAFullZone) {
  TextLine line;
  line.spaced(-12345678.0f);  // "-1.234568E+07 ", 14 characters
  ASSERT_EQ(line.str().size(), 14u);
  line.zone().spaced(3.0f);
  EXPECT_EQ(line.str(), "-1.234568E+07 " + std::string(14, ' ') + " 3 ");

  TextLine empty;
  // Column 0 is a boundary as well, so an empty line gets a full zone.
  empty.zone();
  EXPECT_EQ(empty.str(), std::string(14, ' '));
}

TEST(TextLine, ItemsWithoutSeparatorFollowDirectly) {
  TextLine line;
  // display writes no blank after the number but keeps the sign place, hence "-42," and " 42,".
  line.text(" xmin=").display(-42.0f).text(",").text("xmax=").display(int16_t(42));
  line.text(",").spaced(int16_t(-3)).spaced(0.5f);
  EXPECT_EQ(line.view(), " xmin=-42,xmax= 42,-3  .5 ");
}

TEST(TextLine, ZoneCountsFromTheStartOfTheWholeLine) {
  TextLine line;
  line.text("abcdefghijklmnopq").zone().text("x");  // 17 columns, next zone at 28
  EXPECT_EQ(line.str().size(), 29u);
  EXPECT_EQ(line.str()[28], 'x');
}

}  // namespace
}  // namespace kolven
