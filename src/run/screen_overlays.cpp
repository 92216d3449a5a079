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

void textAt(int row, int column, std::string_view text) {
  platform::locate(row, column);
  platform::writeLine(text);
}

}  // namespace

void ProgressDisplay::show() {
  platform::setTextColour(kTextColour);
  textAt(2, 73, "=");
  textAt(22, 73, "=");
  const char* labels[] = {"0%", "20", "40", "60", "80", "100%"};
  for (int k = 0; k < 6; ++k) textAt(2 + 4 * k, 75, labels[k]);
  textAt(22, 60, "ANALYSIS");
  for (int row = 3; row <= 21; ++row) textAt(row, 73, "|");
  fillArea(kProgressBar, kEraseColour);
}

void ProgressDisplay::advance(int i, int j, int pointsX, int pointsY) {
  // 64-bit products: a 200 by 200 grid already passes 16 bits.
  double done = double(int64_t(i) * j);
  double all = double(int64_t(pointsX) * pointsY);
  int k = int(std::floor(done / all * kProgressBarLength));
  fillArea({kProgressBar.left, kProgressBar.top, kProgressBar.right, kProgressBar.top + k}, kProgressColour);
}

CopyMode endOfRunDialogue(CopyMode copyMode) {
  if (copyMode == CopyMode::On) {
    // The user copies the screen with the print-screen key, then presses Enter.
    // Each line end on row 25 scrolls the text up a row: the stop hint gets a
    // row of its own below the pause text, and the question's row is blanked.
    platform::writeAt(25, 4, "PRESS PRT SC BUTTON FOR COPY");
    platform::readLine("? ");
    platform::locate(25, 15);
    platform::writeLine("F10=STOP");
  }
  for (;;) {
    // An answer asked again must not stand after the new prompt.
    platform::writeAt(23, 4, std::string(74, ' '));
    platform::writeAt(23, 4, "COPY(Y/N) N");
    const std::string answer = upperCase(platform::readLine("? "));
    if (answer.empty() || answer == "N") return CopyMode::Off;
    if (answer == "Y") return CopyMode::On;
  }
}

}  // namespace kolven
