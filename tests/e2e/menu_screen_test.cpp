#include "support/program_session.h"

namespace kolven::testing {
namespace {

using MenuScreen = ProgramSession;

const std::string blankScreen(25, '\n');

TEST_F(MenuScreen, StartScreenMatchesTheGolden) {
  run("");
  EXPECT_EQ(screen(), golden("menu_start.txt"));
  EXPECT_EQ(bells(), "");
  // F10 leaves the screen as it is; selecting another item changes colours only.
  run("2{F10}3");
  EXPECT_EQ(screen(), golden("menu_start.txt"));
}

TEST_F(MenuScreen, WalkingDownAndUpReachesEnd) {
  // Once round all 26 items, then down to Q: Enter there clears the screen.
  run(repeat("{Down}", 26 + 19) + "{Enter}");
  EXPECT_EQ(screen(), blankScreen);
  run(repeat("{Up}", 7) + "{Enter}");  // 0, O..J, Q
  EXPECT_EQ(screen(), blankScreen);
  run(repeat("{Up}", 6) + "{Enter}");  // J: a prompt, the program goes on
  EXPECT_NE(screen(), blankScreen);
  run("{Right}{Up}{Enter}");  // J then Q
  EXPECT_EQ(screen(), blankScreen);
}

TEST_F(MenuScreen, BellsForMovesWithNoItemAndRefusedChoices) {
  run("{Left}6{Right}xp{Down}K{Right}8{Enter}x{Enter}max{Enter}");
  // Two for Left on item 0, one each for Right on items 6 and K, one for x.
  EXPECT_EQ(bells(), "1\n1\n3\n8\n12\n");
}

}  // namespace
}  // namespace kolven::testing
