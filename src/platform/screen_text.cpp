/*
 * Walks the text layer cell by cell and joins a lead cell with its trail cell into one UTF-8
 * character; colours are not read.
 */
#include "platform/screen_text.h"

#include "platform/cp932.h"
#include "platform/font.h"

namespace kolven::platform {

namespace {

constexpr char32_t kFrameCodePoints[] = {0x2502, 0x2500, 0x250C, 0x2510, 0x2514, 0x2518};

}  // namespace

std::string screenText(const TextLayer& text) {
  std::string out;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line;
    for (int column = 1; column <= kTextColumns; ++column) {
      uint8_t code = text.at(row, column).code;
      // A lead byte in column 80 has no trail cell on its row, so it is decoded as a single byte.
      if (isLeadByte(code) && column < kTextColumns && isTrailByte(text.at(row, column + 1).code)) {
        char32_t cp = doubleByteCodePoint(code, text.at(row, column + 1).code);
        appendUtf8(line, cp ? cp : 0xFFFD);
        ++column;
        continue;
      }
      char32_t cp = code >= 15 && code <= 20 ? kFrameCodePoints[code - 15] : singleByteCodePoint(code);
      if (cp < 0x20 || cp == 0x7F) cp = ' ';
      appendUtf8(line, cp);
    }
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole line goes.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace kolven::platform
