#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace kolven::platform {

constexpr int kTextRows = 25;
constexpr int kTextColumns = 80;

struct TextCell {
  uint8_t code = ' ';
  uint8_t colour = 7;
};

// The 80 by 25 text layer over the graphics. A double-byte character takes two
// cells: its lead byte and its trail byte, each in a cell of its own.
struct TextLayer {
  std::array<TextCell, kTextRows * kTextColumns> cells{};
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..80
  int colour = 7;        // text colour in force, 0..15

  TextCell& at(int row, int column) { return cells[(row - 1) * kTextColumns + (column - 1)]; }
  const TextCell& at(int row, int column) const { return cells[(row - 1) * kTextColumns + (column - 1)]; }
};

void clearText(TextLayer& text);
// Rows and columns outside the screen are pulled to its edge.
void locateText(TextLayer& text, int row, int column);
// Writes bytes at the cursor in the colour in force. Past column 80 the text goes
// on at column 1 of the next row, as after a line end.
void writeTextBytes(TextLayer& text, std::string_view bytes);
// Moves the cursor to column 1 of the next row. On the last row the text layer
// scrolls up by one row instead (the graphics stay) and row 25 starts blank.
void newLine(TextLayer& text);

}  // namespace kolven::platform
