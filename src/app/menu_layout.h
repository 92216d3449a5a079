#pragma once
#include "core/screen_layout.h"

namespace kolven {

// Where the menu puts its own things, beside the places it shares with the
// chooser and the run (core/screen_layout.h).

// "IN" or "CHG" and the key of the item being changed, left of the entry field.
inline constexpr int kEntryLabelColumn = 33;
inline constexpr int kEntryKeyColumn = 36;
// The frame drawn round the entry line while an item is changed.
inline constexpr PixelBox kEntryFrame{249, 336, 618, 351};

// The menu's item outline: side 0 (left) or 1 (right), on a text row.
constexpr PixelBox menuItemOutline(int side, int row) {
  return {310 * side + 8, 16 * row - 15, 310 * side + 215, 16 * row};
}

// The menu's "F10=STOP" on the stop hint's row.
inline constexpr int kMenuStopHintColumn = 15;

inline constexpr int kSelectionColour = 2;  // the outline of the selected item
inline constexpr int kMenuStopColour = 9;   // the menu's "F10=STOP"

}  // namespace kolven
