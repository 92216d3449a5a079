/*
 * Turns the text layer and graphics plane into one RGB picture, and works out where that picture
 * goes in a window. renderScreen colours every pixel from the plane through palette(), then lays
 * the glyphs over it, reading each text row from the left so that a double-byte character takes
 * its two cells together. It only reads the two layers. fitScreen is separate, plain integer
 * arithmetic on sizes.
 */
#include "platform/renderer.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/machine.h"

namespace kolven::platform {

const std::array<Rgb, 16>& palette() {
  // The classic sixteen: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
  // 7 light grey, 8 dark grey, 9-15 the bright forms of 1-7. The dark ones are
  // lifted a little so that every colour reads on black.
  static const std::array<Rgb, 16> colours = {{
      {0x00, 0x00, 0x00},
      {0x33, 0x55, 0xFF},
      {0x22, 0xBB, 0x22},
      {0x22, 0xBB, 0xBB},
      {0xDD, 0x33, 0x33},
      {0xCC, 0x44, 0xCC},
      {0xCC, 0x99, 0x22},
      {0xCC, 0xCC, 0xCC},
      {0x80, 0x80, 0x80},
      {0x77, 0x99, 0xFF},
      {0x66, 0xFF, 0x66},
      {0x66, 0xFF, 0xFF},
      {0xFF, 0x77, 0x77},
      {0xFF, 0x77, 0xFF},
      {0xFF, 0xFF, 0x55},
      {0xFF, 0xFF, 0xFF},
  }};
  return colours;
}

namespace {

void drawGlyphRow(uint8_t* row, unsigned bits, int width, const Rgb& c) {
  for (int x = 0; x < width; ++x) {
    // The highest of the width bits is the leftmost pixel: at width 8, 0x81 sets pixels 0 and 7.
    if (bits & (1u << (width - 1 - x))) {
      row[x * 3] = c.r;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.b;
    }
  }
}

}  // namespace

void renderScreen(const TextLayer& text, const GraphicsPlane& graphics, Picture& picture) {
  const auto& colours = palette();
  // A picture used again keeps its storage, and its old content does not matter, since the loop
  // below writes every byte.
  picture.rgb.resize(size_t(kScreenWidth) * kScreenHeight * 3);
  uint8_t* out = picture.rgb.data();
  for (size_t i = 0, n = size_t(kScreenWidth) * kScreenHeight; i < n; ++i) {
    const Rgb& c = colours[graphics.pixels[i] & 15];
    out[i * 3] = c.r;
    out[i * 3 + 1] = c.g;
    out[i * 3 + 2] = c.b;
  }

  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const TextCell& cell = text.at(row, column);
      if (cell.code == ' ' || cell.code == 0) continue;
      const Rgb& c = colours[cell.colour & 15];
      // Rows and columns count from 1 and a cell is 8 pixels wide: column 3 starts at pixel 16,
      // byte 48 of the pixel row.
      uint8_t* origin = out + (size_t((row - 1) * kGlyphHeight) * kScreenWidth + (column - 1) * 8) * 3;
      if (isLeadByte(cell.code)) {
        // A lead byte in the last column, or with no trail byte after it, draws nothing, and the
        // next cell is then read for itself.
        if (column < kTextColumns && isTrailByte(text.at(row, column + 1).code)) {
          if (const uint8_t* g = doubleByteGlyph(cell.code, text.at(row, column + 1).code)) {
            // Two bytes a row, the first being the left half, all in the lead cell's colour.
            for (int y = 0; y < kGlyphHeight; ++y)
              drawGlyphRow(origin + size_t(y) * kScreenWidth * 3, unsigned(g[2 * y]) << 8 | g[2 * y + 1], 16, c);
          }
          ++column;  // the trail byte belongs to this character
        }
        continue;
      }
      if (const uint8_t* g = halfWidthGlyph(cell.code)) {
        for (int y = 0; y < kGlyphHeight; ++y) drawGlyphRow(origin + size_t(y) * kScreenWidth * 3, g[y], 8, c);
      }
    }
  }
}

Picture renderScreen(const Machine& machine) {
  Picture picture;
  renderScreen(machine.text, machine.graphics, picture);
  return picture;
}

ScreenFit fitScreen(int windowWidth, int windowHeight) {
  ScreenFit fit;
  // Whole division drops the fraction: a window of 1500 by 1000 gives 2 and 2, so 1280 by 800 at
  // (110, 100).
  int scale = std::min(windowWidth / kScreenWidth, windowHeight / kScreenHeight);
  if (scale >= 1) {
    fit.width = kScreenWidth * scale;
    fit.height = kScreenHeight * scale;
  } else if (windowWidth * kScreenHeight <= windowHeight * kScreenWidth) {
    // Smaller than the screen: shrink, keeping the aspect.
    fit.width = std::max(1, windowWidth);
    // A window of 320 by 300 is limited by its width: 320 * 400 / 640 = 200 high. The floor of 1
    // keeps a very narrow window from giving height 0.
    fit.height = std::max(1, windowWidth * kScreenHeight / kScreenWidth);
  } else {
    // Here the height limits: 800 by 200 gives a picture of 320 by 200 with x = 240.
    fit.height = std::max(1, windowHeight);
    fit.width = std::max(1, windowHeight * kScreenWidth / kScreenHeight);
  }
  // When the space left over is odd, the extra pixel falls on the right or at the bottom.
  fit.x = (windowWidth - fit.width) / 2;
  fit.y = (windowHeight - fit.height) / 2;
  return fit;
}

}  // namespace kolven::platform
