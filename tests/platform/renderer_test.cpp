#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "platform/text_layer.h"

namespace kolven::platform {
namespace {

// Glyph bitmaps as the font source gives them, one hex row after another.
constexpr const char* kGlyphA = "0000000018242442427E424242420000";  // U+0041
constexpr const char* kGlyphHiraganaA =                              // U+3042
    "00000100010001601F800200022003F806240A421282210222041C0800300000";

bool glyphBit(const char* hex, int width, int x, int y) {
  int digitsPerRow = width / 4;
  char digit = hex[y * digitsPerRow + x / 4];
  int value = digit <= '9' ? digit - '0' : digit - 'A' + 10;
  return (value >> (3 - x % 4)) & 1;
}

struct RendererTest : ::testing::Test {
  TextLayer text;
  GraphicsPlane graphics;
  Picture picture;

  void put(int row, int column, std::string_view bytes, int colour) {
    locateText(text, row, column);
    text.colour = colour;
    writeTextBytes(text, bytes);
  }
  void render() { renderScreen(text, graphics, picture); }
  // Every pixel of the cell block matches the glyph: set pixels in ink, the
  // others in the background.
  void expectGlyph(const char* hex, int width, int x0, int y0, Rgb ink, Rgb background) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(picture.at(x0 + x, y0 + y), glyphBit(hex, width, x, y) ? ink : background)
            << "pixel " << x << "," << y << " of the glyph at " << x0 << "," << y0;
  }
};

TEST_F(RendererTest, GlyphLandsInItsCellInTheCellColour) {
  clearText(text);
  put(3, 5, "A", 14);
  render();
  expectGlyph(kGlyphA, 8, 8 * 4, 16 * 2, palette()[14], palette()[0]);
  // Nothing spills into the neighbouring cells.
  for (int x = 8 * 3; x < 8 * 6; ++x) {
    EXPECT_EQ(picture.at(x, 16 * 2 - 1), palette()[0]);
    EXPECT_EQ(picture.at(x, 16 * 3), palette()[0]);
  }
}

TEST_F(RendererTest, GraphicsShowThroughBlanksAndAroundGlyphs) {
  clearText(text);
  fillBox(graphics, 0, 0, 639, 399, 4);
  put(1, 1, "A", 15);
  text.at(1, 2).code = 0;  // a zero cell is blank too
  render();
  expectGlyph(kGlyphA, 8, 0, 0, palette()[15], palette()[4]);
  for (int x = 8; x < 24; ++x)
    for (int y = 0; y < 16; ++y) ASSERT_EQ(picture.at(x, y), palette()[4]);
  EXPECT_EQ(picture.at(639, 399), palette()[4]);
}

TEST_F(RendererTest, DoubleByteCharacterCoversTwoCells) {
  clearText(text);
  put(10, 40, "\x82\xA0", 7);  // hiragana A
  render();
  expectGlyph(kGlyphHiraganaA, 16, 8 * 39, 16 * 9, palette()[7], palette()[0]);
}

TEST_F(RendererTest, BrokenPairsDrawOnlyWhatTheyCan) {
  clearText(text);
  put(5, 80, "\x82", 7);   // lead byte in the last column: its trail is on the next row
  put(6, 1, "\xA0", 7);    // ... which alone is no glyph
  put(7, 1, "\x82 A", 7);  // a lead byte before a non-trail byte
  render();
  for (int y = 16 * 4; y < 16 * 6; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(picture.at(x, y), palette()[0]) << x << "," << y;
  for (int x = 0; x < 16; ++x)
    for (int y = 16 * 6; y < 16 * 7; ++y) ASSERT_EQ(picture.at(x, y), palette()[0]);
  expectGlyph(kGlyphA, 8, 16, 16 * 6, palette()[7], palette()[0]);
}

TEST_F(RendererTest, FrameCodesDrawJoiningLines) {
  clearText(text);
  // code, does the line cross the left edge / the right edge / the top / the bottom
  const std::tuple<uint8_t, bool, bool, bool, bool> cases[] = {
      {15, false, false, true, true}, {16, true, true, false, false}, {17, false, true, false, true},
      {18, true, false, false, true}, {19, false, true, true, false}, {20, true, false, true, false},
  };
  for (auto [code, left, right, top, bottom] : cases) {
    clearText(text);
    text.at(2, 2) = TextCell{code, 5};
    render();
    auto lit = [&](int x, int y) { return picture.at(8 + x, 16 + y) == palette()[5]; };
    bool leftEdge = false, rightEdge = false, topEdge = false, bottomEdge = false;
    for (int y = 0; y < 16; ++y) leftEdge |= lit(0, y), rightEdge |= lit(7, y);
    for (int x = 0; x < 8; ++x) topEdge |= lit(x, 0), bottomEdge |= lit(x, 15);
    EXPECT_EQ(leftEdge, left) << int(code);
    EXPECT_EQ(rightEdge, right) << int(code);
    EXPECT_EQ(topEdge, top) << int(code);
    EXPECT_EQ(bottomEdge, bottom) << int(code);
  }
}

TEST_F(RendererTest, ControlCodesDrawNothing) {
  clearText(text);
  fillBox(graphics, 0, 0, 639, 399, 2);
  for (uint8_t code : {uint8_t(1), uint8_t(14), uint8_t(21), uint8_t(31), uint8_t(0x7F), uint8_t(0xFF)}) {
    text.at(1, 1) = TextCell{code, 15};
    render();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(picture.at(x, y), palette()[2]) << int(code);
  }
}

TEST(Palette, ColoursAreDistinctAndReadOnBlack) {
  const auto& colours = palette();
  EXPECT_EQ(colours[0], (Rgb{0, 0, 0}));
  std::set<std::tuple<int, int, int>> seen;
  for (int i = 1; i < 16; ++i) {
    const Rgb& c = colours[i];
    seen.insert({c.r, c.g, c.b});
    // Relative luminance well above black, so that text in it can be read.
    double luminance = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    EXPECT_GT(luminance, 70) << "colour " << i;
  }
  EXPECT_EQ(seen.size(), 15u);
}

TEST(FitScreen, WholeFactorsCentredAndShrinkingBelowOne) {
  struct Case {
    int w, h;
    ScreenFit fit;
  };
  const Case cases[] = {
      {640, 400, {0, 0, 640, 400}},     {1280, 800, {0, 0, 1280, 800}},
      {1400, 900, {60, 50, 1280, 800}},  // not yet room for 3x
      {2000, 800, {360, 0, 1280, 800}},  // wide: bars at the sides
      {320, 400, {0, 100, 320, 200}},    // small and narrow: shrunk to the width
      {640, 200, {160, 0, 320, 200}},    // small and flat: shrunk to the height
  };
  for (const Case& c : cases) {
    ScreenFit f = fitScreen(c.w, c.h);
    EXPECT_EQ(std::tie(f.x, f.y, f.width, f.height), std::tie(c.fit.x, c.fit.y, c.fit.width, c.fit.height))
        << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace kolven::platform
