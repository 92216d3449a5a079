#include "support/program_session.h"

namespace kolven::testing {
namespace {

using MenuParameterFile = ProgramSession;

constexpr const char* kSampleBytes =
    "\"SAMPLE.DAT\",\"SAMPLE\",64,128,1,2,\"MAX\",\"Y\",-40,1.5,30,45,5,\"S\",\"Y\"\r\n"
    "\"\",\"\",.5,.25,-10,0\r\n";

// Picks SAMPLE.CFG with the chooser, reads it with item 1 and saves it again
// with item H under a typed lower-case name.
constexpr const char* kReadAndSave = "0{Enter}sample.cfg{Enter}{Down}{Enter}1{Enter}H{Enter}copy.cfg{Enter}";

TEST_F(MenuParameterFile, ReadThenSavedUnderANewNameGivesTheSameBytes) {
  put("SAMPLE.CFG", kSampleBytes);
  run(kReadAndSave);
  EXPECT_EQ(file("COPY.CFG"), kSampleBytes);
  EXPECT_EQ(file("SAMPLE.CFG"), kSampleBytes);
  EXPECT_EQ(bells(), "");
}

TEST_F(MenuParameterFile, MenuShowsEveryValueInItsForm) {
  put("SAMPLE.CFG", kSampleBytes);
  run(std::string(kReadAndSave) + "J{Enter}Frequency 12{Enter}K{Enter}Time of flight{Enter}");
  EXPECT_EQ(screen(), golden("menu_sample.txt"));
}

TEST_F(MenuParameterFile, SavingUnderTheCurrentNameAndFailures) {
  put("SAMPLE.CFG", kSampleBytes);
  // Empty line at H: saved again under the name read from.
  run("0{Enter}sample.cfg{Enter}{Down}{Enter}1{Enter}B{Enter}2{Enter}H{Enter}{Enter}");
  EXPECT_EQ(file("SAMPLE.CFG"),
            "\"SAMPLE.DAT\",\"SAMPLE\",64,128,1,2,\"MAX\",\"Y\",-40,2,30,45,5,\"S\",\"Y\"\r\n"
            "\"\",\"\",.5,.25,-10,0\r\n");

  run("H{Enter}no_dir\\x.cfg{Enter}");
  EXPECT_NE(screen().find("CANNOT WRITE NO_DIR\\X.CFG"), std::string::npos);
  EXPECT_EQ(bells(), "15\n");
  EXPECT_FALSE(exists("x.cfg"));
}

}  // namespace
}  // namespace kolven::testing
