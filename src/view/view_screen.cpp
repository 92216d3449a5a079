/*
 * Writes the live view's text around the figure: the key panel, the status line and the note line.
 * Panel rows, status and note are padded or cut to a fixed width before they are written, so new
 * text covers what stood there without a separate erase.
 */
#include "view/view_screen.h"

#include <cmath>

#include "core/screen_layout.h"
#include "core/text_line.h"
#include "platform/platform.h"

namespace kolven {

namespace {

constexpr int kPanelWidth = 80 - kViewPanelColumn + 1;
// One cell fewer than the panel's formula would give: a line starting at column 1 gets 79 cells
// and leaves column 80 free.
constexpr int kLineWidth = 80 - kViewTextColumn;

void panelRow(int row, std::string text, int colour = kTextColour) {
  text.resize(size_t(kPanelWidth), ' ');
  platform::writeAt(row, kViewPanelColumn, colour, text);
}

const char* yesNo(bool on) { return on ? "Y" : "N"; }

}  // namespace

void showViewPanel(const ViewState& state) {
  int row = kViewPanelFirstRow;
  panelRow(kViewTitleRow, "LIVE VIEW", kFrameColour);
  panelRow(row++, "LEFT RIGHT  AZIMUTH");
  panelRow(row++, "UP DOWN     ELEVATION");
  panelRow(row++, "PGUP PGDN   HEIGHT");
  panelRow(row++, "SHIFT       1 DEGREE");
  panelRow(row++, "DRAG WHEEL  TURN, HEIGHT");
  // Skips a row between groups without writing it.
  ++row;
  panelRow(row++, std::string("H  HIDDEN LINES   ") + yesNo(state.hiddenRemoved));
  panelRow(row++, std::string("C  CONTOUR MAP    ") + yesNo(state.contours));
  panelRow(row++, "HOME   FIRST ANGLES");
  panelRow(row++, "S      PICTURES");
  ++row;
  panelRow(row++, "ENTER  KEEP THE VIEW");
  panelRow(row++, "ESC    LEAVE IT");
  platform::writeAt(kStopHintRow, kRunStopHintColumn, kTextColour, "F10=STOP");
}

std::string statusText(const ViewAngles& angles, double frameMs, FrameDetail detail) {
  // Rounded to one decimal: 16.67 becomes 166.7, then 167, and is shown as 16.7.
  const float tenths = float(std::nearbyint(frameMs * 10) / 10);
  TextLine line;
  line.text("AZIMUTH")
      .spaced(angles.azimuthDeg)
      .text(" ELEVATION")
      .spaced(angles.elevationDeg)
      .text(" HEIGHT")
      .spaced(angles.heightFactor)
      .text(" FRAME")
      .spaced(tenths)
      .text("MS");
  if (detail == FrameDetail::Turning) line.text(" TURNING");
  return line.str();
}

void showStatus(const ViewAngles& angles, double frameMs, FrameDetail detail) {
  std::string text = statusText(angles, frameMs, detail);
  // The padding also wipes the end of a longer line, such as TURNING once the exact frame follows.
  text.resize(size_t(kLineWidth), ' ');
  platform::writeAt(kViewStatusRow, kViewTextColumn, kAnswerColour, text);
}

void showViewNote(const std::string& text) {
  std::string shown = text;
  // An empty note becomes all spaces, which is how a new frame clears the last message.
  shown.resize(size_t(kLineWidth), ' ');
  platform::writeAt(kViewNoteRow, kViewTextColumn, kTextColour, shown);
}

}  // namespace kolven
