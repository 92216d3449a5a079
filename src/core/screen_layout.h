#pragma once
#include <cmath>
#include <string>

#include "core/figure_view.h"
#include "platform/platform.h"

namespace kolven {

// Where the program's screens put things and what their colours mean. Text
// places count rows and columns of the 80 by 25 text layer from 1; pixel boxes
// are on the 640 by 400 screen, both corners included.

struct PixelBox {
  int left, top, right, bottom;
};

inline void drawFrame(const PixelBox& b, int colour) { platform::drawBox(b.left, b.top, b.right, b.bottom, colour); }
inline void fillArea(const PixelBox& b, int colour) { platform::fillBox(b.left, b.top, b.right, b.bottom, colour); }
inline void setViewport(const PixelBox& b) { platform::setViewport(b.left, b.top, b.right, b.bottom); }

// The entry line under the menu: answers are typed here, refusals shown here.
inline constexpr int kEntryRow = 22;
inline constexpr int kEntryColumn = 40;
inline constexpr int kEntryCells = 38;
// "F10=STOP" on the menu and during a run.
inline constexpr int kStopHintRow = 22;
inline constexpr int kRunStopHintColumn = 4;

// The list area right of the menu: the file chooser shows its pages here, and
// it is cleared when a chooser, a read or a save is done.
inline constexpr PixelBox kListArea{327, 30, 630, 325};

// A run's status line ("=== READING name ===") and the level steps under it.
inline constexpr int kStatusRow = 1;
inline constexpr int kStatusColumn = 30;

// A place on the text layer.
struct TextPlace {
  int row, column;
};

// The label over each cell of the overview: the height factor over a
// wireframe (cells 0 to 2), the spacing over a contour map (cells 3 to 5),
// three rows lower in the taller copy layout.
constexpr TextPlace overviewLabelPlace(int cell, bool copyLayout) {
  constexpr int columns[] = {5, 27, 49};
  if (cell < 3) return {9, columns[cell]};
  return {copyLayout ? 13 : 10, columns[cell - 3]};
}

// After an overview: the copy question, and the copy layout's pause with the
// stop hint written after it.
inline constexpr TextPlace kCopyQuestionPlace{23, 4};
inline constexpr int kCopyQuestionCells = 74;
inline constexpr TextPlace kCopyPausePlace{25, 4};
inline constexpr TextPlace kCopyPauseStopHintPlace{25, 15};

// The "ANALYSIS" bar's scale: the ends "=" and the side "|" in one column,
// the percentages beside them every four rows, the title left of its foot.
inline constexpr int kProgressScaleColumn = 73;
inline constexpr int kProgressScaleTop = 2;
inline constexpr int kProgressScaleBottom = 22;
inline constexpr int kProgressLabelColumn = 75;
inline constexpr TextPlace kProgressTitlePlace{22, 60};

// The "ANALYSIS" bar at the right edge: it grows down from the top line.
inline constexpr PixelBox kProgressBar{574, 23, 583, 348};
inline constexpr int kProgressBarLength = kProgressBar.bottom - kProgressBar.top;

// The figures' viewports. verticalScale is 0.75 on the run's first drawing and
// 1 in the taller copy layout. The overview's six: wireframes 0 to 2 on top,
// contour maps 3 to 5 below, left to right.
inline PixelBox overviewViewport(int index, float verticalScale) {
  const int left[] = {19, 192, 365};
  const int x = left[index % 3];
  const double s = verticalScale;
  if (index < 3) return {x, 0, x + 170, int(std::nearbyint(s * 172))};
  return {x, int(std::nearbyint(s * 203)), x + 170, int(std::nearbyint(s * 375))};
}
// The one figure of a file-making run.
inline PixelBox fileViewport(float verticalScale) {
  return {22, 0, 421, int(std::nearbyint(double(verticalScale) * 399))};
}

// The viewport of a figure where it stands on the page.
inline PixelBox figureViewport(const FigureView& view, float verticalScale) {
  if (view.place == PagePlace::OverviewCell) return overviewViewport(view.overviewCell, verticalScale);
  return fileViewport(verticalScale);
}

// What the colours mean (the palette's sixteen: 1 blue, 2 green, 3 cyan,
// 5 magenta, 6 brown, 7 light grey, 9 and 13 bright blue and magenta).
inline constexpr int kEraseColour = 0;
inline constexpr int kTextColour = 7;        // labels, values, the banner, frames of entry line and chooser
inline constexpr int kAnswerColour = 3;      // typed answers, refusals, the keys of unselected items
inline constexpr int kFrameColour = 5;       // the screen frame and its title, "IN" and "CHG"
inline constexpr int kRunStatusColour = 13;  // the run's status line and its first "F10=STOP"
inline constexpr int kProgressColour = 1;
// Figures.
inline constexpr int kWireframeColour = 3;
inline constexpr int kHiddenLineWireframeColour = 2;
inline constexpr int kContourFrameColour = 6;
inline constexpr int kZeroLevelColour = 7;
inline constexpr int kPositiveLevelColour = 5;
inline constexpr int kNegativeLevelColour = 1;

// Blanks the entry line's cells, in a colour that stays in force for what is
// written there next.
inline void blankEntryField(int colour = kAnswerColour) {
  platform::writeAt(kEntryRow, kEntryColumn, colour, std::string(size_t(kEntryCells), ' '));
}

}  // namespace kolven
