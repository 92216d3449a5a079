// The entry line after a run: a file-making run that went through says so.
#include <gtest/gtest.h>

#include <string>

#include "app/menu_fixture.h"
#include "core/screen_layout.h"
#include "support/scratch_directory.h"

namespace kolven {
namespace {

// Drives the whole program from the menu through scripted keys and reads the entry line back from
// the screen. The fixture keeps a scratch directory as the current one, so the bare file names in
// the configuration are found there. writeCfg must come before run, because the keys load the file
// it wrote.
struct RunNote : testing::MenuFixture {
  kolven::testing::ScratchDirectory scratch{"note"};
  kolven::testing::CurrentDirectory inScratch{scratch.path()};
  void writeCfg(const std::string& runMode) {
    kolven::testing::writeBytes(scratch.path() / "GRID.DAT", "1 2 1 0 2 -4 3 1 1 3 -5 2 0 1 2 -1 1 2 1 0");
    kolven::testing::writeBytes(
        scratch.path() / "RUN1.CFG",
        "\"GRID.DAT\",\"RUN\",4,5,1,1,\"N\",\"N\",0,1.5,30,30,1,\"" + runMode + "\",\"N\"\r\n\"\",\"\",1,1,0,0\r\n");
  }
};

TEST_F(RunNote, FilesMadeUntilTheNextKey) {
  struct Case {
    const char* runMode;
    const char* keysAfterRun;
    const char* entryLine;  // where refusals stand, as long as the note
  };
  const std::string note = "7 FILES MADE: RUN.*";
  const std::string blank(note.size(), ' ');
  // The note must still stand when S gets no further key, and when X gets Enter. One key after S,
  // or Enter after M, must have blanked all 19 cells.
  for (const Case& c : {Case{"S", "", note.c_str()}, Case{"S", "{Down}", blank.c_str()},
                        Case{"M", "{Enter}", blank.c_str()}, Case{"X", "{Enter}", note.c_str()}}) {
    SCOPED_TRACE(std::string(c.runMode) + " then " + c.keysAfterRun);
    writeCfg(c.runMode);
    // Settings left by the previous case would otherwise carry over into this one.
    state = ProgramState{};
    EXPECT_FALSE(run(std::string("0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}") + c.keysAfterRun));
    EXPECT_EQ(cells(kEntryRow, kEntryColumn, int(note.size())), c.entryLine);
    if (c.entryLine == note) {
      EXPECT_EQ(machine.text.at(kEntryRow, kEntryColumn).colour, kTextColour);
    }
    EXPECT_EQ(bellCount(), 0u);
  }
}

}  // namespace
}  // namespace kolven
