/*
 * Moves a cursor over a fixed grid of cells; writeTextBytes wraps through newLine, which scrolls
 * on the last row.
 */
#include "platform/text_layer.h"

#include <algorithm>

namespace kolven::platform {

void clearText(TextLayer& text) {
  text.cells.fill(TextCell{' ', 7});
  text.cursorRow = 1;
  text.cursorColumn = 1;
}

void locateText(TextLayer& text, int row, int column) {
  text.cursorRow = std::clamp(row, 1, kTextRows);
  text.cursorColumn = std::clamp(column, 1, kTextColumns);
}

void newLine(TextLayer& text) {
  text.cursorColumn = 1;
  if (text.cursorRow < kTextRows) {
    ++text.cursorRow;
    return;
  }
  // The copy runs forward onto earlier cells, so the overlap does no harm.
  std::copy(text.cells.begin() + kTextColumns, text.cells.end(), text.cells.begin());
  std::fill(text.cells.end() - kTextColumns, text.cells.end(), TextCell{' ', 7});
}

void writeTextBytes(TextLayer& text, std::string_view bytes) {
  for (unsigned char c : bytes) {
    // Wrapping waits for a further byte, so filling row 25 to column 80 does not scroll yet.
    if (text.cursorColumn > kTextColumns) newLine(text);
    TextCell& cell = text.at(text.cursorRow, text.cursorColumn);
    cell.code = c;
    // Keeps the low four bits: 17 is stored as 1.
    cell.colour = uint8_t(text.colour & 15);
    ++text.cursorColumn;
  }
  // The cursor may rest just past column 80; the next byte goes on the next row.
}

}  // namespace kolven::platform
