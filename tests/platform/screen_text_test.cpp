#include "platform/screen_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kolven::platform {
namespace {

void put(TextLayer& text, int row, int column, std::string_view bytes) {
  locateText(text, row, column);
  writeTextBytes(text, bytes);
}

TEST(ScreenText, EmptyScreenIsTwentyFiveEmptyLines) {
  TextLayer text;
  clearText(text);
  EXPECT_EQ(screenText(text), std::string(25, '\n'));
}

TEST(ScreenText, DecodesTheCodePageAndTrimsLines) {
  TextLayer text;
  clearText(text);
  put(text, 1, 1, "\x11\x10\x10\x12   ");  // frame corners and lines, then blanks
  put(text, 2, 1, "\x0F  \x0F");
  put(text, 3, 1, "\x13\x10\x10\x14");
  put(text, 4, 3, "\x93\xFA\x96\x7B ok");  // two kanji (Nihon), double-byte
  put(text, 5, 1,
      "\xB6\xC5 A\x01\x1B"
      "B");                     // half-width katakana; control codes as blanks
  put(text, 6, 78, "\\~\x83");  // lead byte alone at the end of the row
  put(text, 25, 80, "Z");
  std::string expected =
      "┌──┐\n"
      "│  │\n"
      "└──┘\n"
      "  日本 ok\n"
      "ｶﾅ A  B\n" +
      std::string(77, ' ') + "\\~\n" + std::string(18, '\n') + std::string(79, ' ') + "Z\n";
  EXPECT_EQ(screenText(text), expected);
}

TEST(ScreenText, UnmappedPairShowsReplacementCharacter) {
  TextLayer text;
  clearText(text);
  put(text, 1, 1, "\x85\x40x");  // a lead and trail byte with no character
  EXPECT_EQ(screenText(text).substr(0, 5), "\xEF\xBF\xBDx\n");
}

}  // namespace
}  // namespace kolven::platform
