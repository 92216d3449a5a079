#include <gtest/gtest.h>

#include <string>

#include "core/screen_layout.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/scripted_presenter.h"
#include "run/screen_overlays.h"
#include "support/text_cells.h"

namespace kolven {
namespace {

using platform::Key;
using platform::KeyKind;

struct Screen : ::testing::Test {
  platform::Machine machine;
  platform::ScriptedPresenter keys;
  platform::ScopedMachine installed{machine};

  Screen() { machine.presenter = &keys; }

  std::string textAt(int row, int column, int count) const {
    return testing::cellText(machine.text, row, column, count);
  }
  // The lowest pixel line of the bar, or the line above it when it is empty.
  int barBottom() const {
    int bottom = kProgressBar.top - 1;
    for (int y = kProgressBar.top; y < 400; ++y)
      if (machine.graphics.at(kProgressBar.left + 4, y) == kProgressColour) bottom = y;
    return bottom;
  }
  static constexpr int kEmptyBar = kProgressBar.top - 1;
  void answer(std::string_view line) {
    keys.type(line);
    keys.push(Key::of(KeyKind::Enter));
  }
};

TEST_F(Screen, ResetMapsTheWorldOntoThePixels) {
  const PixelBox figure = fileViewport(0.75f);
  machine.graphics.viewport = {figure.left, figure.top, figure.right, figure.bottom};
  machine.graphics.window = {-42, -42, 42, 42};
  platform::resetScreenWindow();
  EXPECT_EQ(machine.graphics.viewport.left, 0);
  EXPECT_EQ(machine.graphics.viewport.bottom, 399);
  EXPECT_EQ(machine.graphics.viewport.right, 639);
  EXPECT_EQ(machine.graphics.window.right, 639);
  EXPECT_EQ(machine.graphics.window.bottom, 399);
  EXPECT_EQ(machine.graphics.window.left, 0);
}

TEST_F(Screen, ProgressDisplayTextsAndEmptyBar) {
  platform::resetScreenWindow();
  machine.text.colour = kRunStatusColour;
  ProgressDisplay::show();
  EXPECT_EQ(textAt(2, 73, 5), "= 0% ");
  EXPECT_EQ(textAt(6, 73, 4), "| 20");
  EXPECT_EQ(textAt(18, 73, 4), "| 80");
  EXPECT_EQ(textAt(22, 60, 8), "ANALYSIS");
  EXPECT_EQ(textAt(22, 73, 6), "= 100%");
  for (int row = 3; row <= 21; ++row) EXPECT_EQ(textAt(row, 73, 1), "|") << row;
  EXPECT_EQ(machine.text.at(22, 60).colour, kTextColour);
  EXPECT_EQ(machine.text.at(10, 75).colour, kTextColour);
  EXPECT_EQ(barBottom(), kEmptyBar);
}

TEST_F(Screen, ProgressBarFollowsTheGrid) {
  platform::resetScreenWindow();
  ProgressDisplay::show();
  ProgressDisplay::advance(1, 1, 1, 1);
  EXPECT_EQ(barBottom(), kProgressBar.bottom);
  EXPECT_EQ(machine.graphics.at(kProgressBar.left - 1, 100), kEraseColour);
  EXPECT_EQ(machine.graphics.at(kProgressBar.left, 100), kProgressColour);
  EXPECT_EQ(machine.graphics.at(kProgressBar.right, 100), kProgressColour);
  EXPECT_EQ(machine.graphics.at(kProgressBar.right + 1, 100), kEraseColour);

  ProgressDisplay::show();  // clears the bar again
  EXPECT_EQ(barBottom(), kEmptyBar);
  // 10 by 20 points: a tenth of 325 after the first column, rounded down.
  for (int j = 1; j <= 20; ++j) ProgressDisplay::advance(1, j, 10, 20);
  EXPECT_EQ(barBottom(), kProgressBar.top + 32);
  ProgressDisplay::advance(2, 1, 10, 20);  // falls back, the bar stays
  EXPECT_EQ(barBottom(), kProgressBar.top + 32);
  ProgressDisplay::advance(10, 20, 10, 20);
  EXPECT_EQ(barBottom(), kProgressBar.bottom);

  // Products beyond 16 and 32 bits still give the right fraction.
  ProgressDisplay::show();
  ProgressDisplay::advance(30000, 15000, 30000, 30000);
  EXPECT_EQ(barBottom(), kProgressBar.top + 162);
}

TEST_F(Screen, CopyQuestionAnswers) {
  struct Case {
    std::vector<std::string> lines;
    CopyMode expected;
  };
  constexpr CopyMode On = CopyMode::On, Off = CopyMode::Off;
  const Case cases[] = {
      {{"y"}, On}, {{"Y"}, On}, {{"n"}, Off}, {{""}, Off}, {{"x", "yes", "y"}, On}, {{"q", ""}, Off},
  };
  for (const Case& c : cases) {
    for (const std::string& line : c.lines) answer(line);
    EXPECT_EQ(endOfRunDialogue(CopyMode::Off), c.expected) << c.lines.front();
    EXPECT_EQ(keys.keysLeft(), 0u) << "every line read: " << c.lines.front();
  }
  EXPECT_EQ(textAt(23, 4, 13), "COPY(Y/N) N? ");
  EXPECT_EQ(textAt(25, 4, 28), std::string(28, ' '));  // no pause without copy mode
  // A refused answer does not stand after the prompt that asks again.
  answer("abcdef");
  answer("n");
  endOfRunDialogue(CopyMode::Off);
  EXPECT_EQ(textAt(23, 4, 20), "COPY(Y/N) N? n      ");
}

TEST_F(Screen, CopyModePausesForTheHardCopyFirst) {
  platform::writeAt(13, 5, "interval 5");
  answer("anything");
  answer("n");
  EXPECT_EQ(endOfRunDialogue(CopyMode::On), CopyMode::Off);
  EXPECT_EQ(keys.keysLeft(), 0u);
  // The line ends of the pause and of the stop hint on row 25 each scroll the
  // text up a row; the question then stands alone on its own row.
  auto padded = [](std::string s) {
    s.resize(80, ' ');
    return s;
  };
  EXPECT_EQ(textAt(11, 1, 80), padded("    interval 5"));
  EXPECT_EQ(textAt(23, 1, 80), padded("   COPY(Y/N) N? n"));
  EXPECT_EQ(textAt(24, 1, 80), padded(std::string(14, ' ') + "F10=STOP"));
  EXPECT_EQ(textAt(25, 1, 80), padded(""));
}

}  // namespace
}  // namespace kolven
