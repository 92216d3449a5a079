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

TEST_F(MenuScreen, DashAsTheFileOfADumpIsStandardOutput) {
  put("keys.txt", "{Left}");  // two bells
  const std::string common = "--keys keys.txt --today 2026-12-20 ";
  struct Dump {
    const char* option;
    const char* file;
  };
  for (const Dump d :
       {Dump{"--screen-text", "screen.txt"}, Dump{"--screenshot", "shot.png"}, Dump{"--bell-log", "bells.txt"}}) {
    SCOPED_TRACE(d.option);
    ASSERT_EQ(runProgram(work, common + d.option + " " + d.file), 0);
    ASSERT_EQ(runProgram(work, common + d.option + " - > out.bin"), 0);
    EXPECT_FALSE(file(d.file).empty());
    EXPECT_EQ(file("out.bin"), file(d.file));
    EXPECT_FALSE(exists("-"));
  }
  EXPECT_EQ(file("bells.txt"), "1\n1\n");
}

}  // namespace
}  // namespace kolven::testing
