#pragma once
#include "core/screen_layout.h"

namespace kolven {

// Where the file chooser puts its page in the list area (core/screen_layout.h),
// and its colours.

// The chooser's page: its box, the line between its two columns of 15 cells,
// and the frame of the cell at column 0 or 1 on a text row.
inline constexpr PixelBox kChooserBox{348, 50, 618, 320};
inline constexpr PixelBox kChooserDivider{483, 65, 483, 300};
constexpr PixelBox chooserCellFrame(int column, int row) {
  return {350 + 135 * column, 16 * row - 15, 480 + 135 * column, 16 * row};
}

inline constexpr int kChooserCursorColour = 1;
inline constexpr int kChooserPageColour = 6;  // page number and the keys' hint
inline constexpr int kDirectoryColour = 2;
inline constexpr int kFileColour = 3;
inline constexpr int kOtherEntryColour = 5;

}  // namespace kolven
