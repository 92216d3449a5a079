#include <cstdio>

#include "support/program_session.h"

namespace kolven::testing {
namespace {

using ChooserWalk = ProgramSession;

// Item 2 lists *.* (".", "..", "Long directory name", "Sub", "TEST.DAT"),
// walks into Sub and lists it again with an empty answer.
const std::string kIntoSub = "2{Enter}*.*{Enter}" + repeat("{Down}", 4) + "{Enter}2{Enter}{Enter}";

TEST_F(ChooserWalk, IntoASubdirectoryAndBack) {
  put("Sub/x.dat", "inner");
  put("TEST.DAT");
  mkdir("Long directory name");

  ASSERT_EQ(run(kIntoSub), 0);
  EXPECT_EQ(screen(), golden("chooser_sub_listing.txt"));

  // Choosing x.dat there stores a name that opens it, and saves with item H.
  run(kIntoSub + repeat("{Down}", 3) + "{Enter}H{Enter}walk.cfg{Enter}");
  EXPECT_NE(row(5).find("(*.DAT) Sub\\x.dat     L|"), std::string::npos);
  EXPECT_EQ(file("WALK.CFG").rfind("\"Sub\\x.dat\",", 0), 0u);

  // ".." leads back up; the listing there is the start directory's.
  run(kIntoSub + "{Down}{Down}{Enter}2{Enter}{Enter}");
  EXPECT_NE(screen().find("Long directo 16"), std::string::npos);
  EXPECT_NE(screen().find("TEST.DAT     32"), std::string::npos);

  // After a file is chosen the next activation is swallowed, and the one after
  // asks again: an empty answer lists *.dat here.
  run(kIntoSub + repeat("{Down}", 3) + "{Enter}2{Enter}2{Enter}{Enter}{Down}{Enter}");
  EXPECT_NE(row(5).find("(*.DAT) TEST.DAT      L|"), std::string::npos);
  EXPECT_EQ(bells(), "");
}

TEST_F(ChooserWalk, ParameterFileChosenThroughAPartialPrefixIsRead) {
  put("Configs/Run1.cfg",
      "\"SAMPLE.DAT\",\"RUN1\",64,128,1,2,\"MAX\",\"Y\",-40,1.5,30,45,5,\"S\",\"Y\"\r\n"
      "\"\",\"\",.5,.25,-10,0\r\n");
  put("Configs/Other.cfg");
  // The prefix ends inside a name ("CONFIGS\R"): the stored name is built on
  // the directory part.
  ASSERT_EQ(run("0{Enter}configs\\r*.cfg{Enter}{Down}{Enter}1{Enter}"), 0);
  EXPECT_NE(row(3).find("(*.CFG) CONFIGS\\Run1.c"), std::string::npos);
  EXPECT_NE(row(7).find("(Y-axis)   64 "), std::string::npos);
  EXPECT_EQ(bells(), "");
}

TEST_F(ChooserWalk, FourHundredEntriesInFourteenPages) {
  for (int i = 1; i <= 400; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.DAT", i);
    put(name);
  }
  run("2{Enter}{Enter}");
  EXPECT_NE(row(4).find("page 1 / 14"), std::string::npos);
  // Thirteen pages on, the last; one more Page Down (the 17th key) only beeps.
  run("2{Enter}{Enter}" + repeat("{PgDn}", 14));
  EXPECT_EQ(screen(), golden("chooser_last_page.txt"));
  EXPECT_EQ(bells(), "17\n");
}

}  // namespace
}  // namespace kolven::testing
