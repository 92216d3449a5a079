#include "run/screen_overlays.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/screen_layout.h"
#include "core/text_case.h"
#include "platform/platform.h"

namespace kolven {

namespace {

// The text, then a line end unless lineEnd is false.
void textAt(int row, int column, std::string_view text, bool lineEnd = true) {
  platform::locate(row, column);
  if (lineEnd)
    platform::writeLine(text);
  else
    platform::writeText(text);
}

}  // namespace

void ProgressDisplay::show() {
  platform::setTextColour(kTextColour);
  textAt(kProgressScaleTop, kProgressScaleColumn, "=");
  textAt(kProgressScaleBottom, kProgressScaleColumn, "=");
  const char* labels[] = {"0%", "20", "40", "60", "80", "100%"};
  for (int k = 0; k < 6; ++k) textAt(kProgressScaleTop + 4 * k, kProgressLabelColumn, labels[k]);
  textAt(kProgressTitlePlace.row, kProgressTitlePlace.column, "ANALYSIS");
  for (int row = kProgressScaleTop + 1; row < kProgressScaleBottom; ++row) textAt(row, kProgressScaleColumn, "|");
  fillArea(kProgressBar, kEraseColour);
}

void ProgressDisplay::advance(int i, int j, int pointsX, int pointsY) {
  // 64-bit products: a 200 by 200 grid already passes 16 bits.
  double done = double(int64_t(i) * j);
  double all = double(int64_t(pointsX) * pointsY);
  int k = int(std::floor(done / all * kProgressBarLength));
  fillArea({kProgressBar.left, kProgressBar.top, kProgressBar.right, kProgressBar.top + k}, kProgressColour);
}

void showCopyPause() { textAt(kCopyPausePlace.row, kCopyPausePlace.column, "PRESS PRT SC BUTTON FOR COPY", false); }

void showCopyQuestion() {
  // An answer asked again must not stand after the new prompt.
  platform::writeAt(kCopyQuestionPlace.row, kCopyQuestionPlace.column, std::string(kCopyQuestionCells, ' '));
  platform::writeAt(kCopyQuestionPlace.row, kCopyQuestionPlace.column, "COPY(Y/N) N");
}

CopyMode endOfRunDialogue(CopyMode copyMode) {
  if (copyMode == CopyMode::On) {
    // The user copies the screen with the print-screen key, then presses Enter.
    // Each line end on row 25 scrolls the text up a row: the stop hint gets a
    // row of its own below the pause text, and the question's row is blanked.
    showCopyPause();
    platform::readLine(kAnswerPrompt);
    textAt(kCopyPauseStopHintPlace.row, kCopyPauseStopHintPlace.column, "F10=STOP");
  }
  for (;;) {
    showCopyQuestion();
    const std::string answer = upperCase(platform::readLine(kAnswerPrompt));
    if (answer.empty() || answer == "N") return CopyMode::Off;
    if (answer == "Y") return CopyMode::On;
  }
}

}  // namespace kolven
