/*
 * Draws the frame on the fixture's screen and reads it back, as text by row and as colours by
 * cell. The clock is the fixture's own date, which a test may change between two drawings.
 */
#include "app/screen_frame.h"

#include "core/screen_layout.h"
#include "menu_fixture.h"

namespace kolven {
namespace {

using testing::MenuFixture;
using ScreenFrame = MenuFixture;

// A string rather than a char is repeated, so multi-byte line characters stay whole.
std::string times(int n, std::string_view s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(ScreenFrame, DrawsBannerTitleRowSidesAndBottomLine) {
  machine.text.at(10, 40).code = 'X';  // cleared first
  drawScreenFrame();

  EXPECT_EQ(row(1), times(15, "=") + "  KOLVEN for RI_98 VER.2.1" + times(26, " ") + times(13, "="));
  // 1 + 15 + 38 + 8 cells end at column 62, the blanks around the date fill 63 to 78.
  EXPECT_EQ(row(2),
            "┌" + times(15, "─") + " 3D-WIREFRAME/CONTOUR PARAMETER SETUP " + times(8, "─") + "   2026-12-20   ─┐");
  for (int r = 3; r <= 22; ++r) EXPECT_EQ(row(r), "│" + times(78, " ") + "│") << r;
  EXPECT_EQ(row(23), "└" + times(78, "─") + "┘");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(1).size(), 80u);

  for (int c = 1; c <= 80; ++c) EXPECT_EQ(machine.text.at(1, c).colour, kTextColour) << c;
  for (int c : {1, 2, 16, 17, 54, 55, 62, 66, 75, 79, 80}) EXPECT_EQ(machine.text.at(2, c).colour, kFrameColour) << c;
  for (int r : {3, 22}) {
    EXPECT_EQ(machine.text.at(r, 1).colour, kFrameColour);
    EXPECT_EQ(machine.text.at(r, 80).colour, kFrameColour);
  }
  EXPECT_EQ(machine.text.at(23, 40).colour, kFrameColour);
}

TEST_F(ScreenFrame, ReadsTheDateAtEachDrawing) {
  drawScreenFrame();
  machine.today = "2027-01-02";
  // Changing the day alone must leave the drawn date untouched.
  EXPECT_EQ(cells(2, 66, 10), "2026-12-20");
  drawScreenFrame();
  EXPECT_EQ(cells(2, 63, 16), "   2027-01-02   ");
}

}  // namespace
}  // namespace kolven
