#include "files/file_chooser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "files/chooser_layout.h"
#include "platform/files.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#include "support/screen_boxes.h"
#include "support/text_cells.h"
#include "temp_tree.h"

namespace kolven {
namespace {

namespace pf = platform;

// What the program reads under a chosen name: the file's bytes, or nothing.
std::optional<std::string> opened(const std::string& name) {
  const auto start = pf::readFileStart(name, 1 << 16);
  if (!start) return std::nullopt;
  return start->bytes;
}

// U+8868 in UTF-8, typed by the key script as its code-page bytes 0x95 0x5C.
#define HYO "\xe8\xa1\xa8"

// Twelve blanks and the attribute 0 in display form.
const std::string kEmptyCell = std::string(13, ' ') + "0 ";

std::string numbered(int i, const char* extension = ".DAT") {
  char name[16];
  std::snprintf(name, sizeof name, "F%04d%s", i, extension);
  return name;
}

class FileChooser : public testing::TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    m.presenter = &keys;
  }
  void push(std::string_view script) {
    for (pf::Key k : pf::parseKeyScript(script)) keys.push(k);
  }
  // One activation that ends by itself, with every key of the script used.
  void choose(int item, std::string_view script) {
    push(script);
    chooseFile(item, params, chooser);
    EXPECT_EQ(keys.keysLeft(), 0u);
  }
  // One activation that is left waiting when the script runs out.
  void show(int item, std::string_view script) {
    push(script);
    EXPECT_THROW(chooseFile(item, params, chooser), pf::StopSignal);
  }
  std::string text(int row, int column, int count) const {
    return kolven::testing::cellText(m.text, row, column, count);
  }
  bool cursorAt(int column, int row) const {
    return kolven::testing::outlineColour(m.graphics, chooserCellFrame(column, row)) == kChooserCursorColour;
  }
  void manyFiles(int count) {
    for (int i = 1; i <= count; ++i) file(numbered(i));
  }

  pf::Machine m;
  pf::ScopedMachine scope{m};
  pf::ScriptedPresenter keys;
  ParameterSet params;
  ChooserState chooser;
};

TEST_F(FileChooser, PromptIsAQuestionMarkAlone) {
  for (int row = 1; row <= 25; ++row)
    for (int c = 1; c <= 80; ++c) m.text.at(row, c) = {'X', 7};
  show(2, "ab");
  EXPECT_EQ(text(kEntryRow, kEntryColumn, 3), "?ab");
  EXPECT_EQ(m.text.at(kEntryRow, kEntryColumn).colour, kAnswerColour);
  EXPECT_EQ(m.text.at(kEntryRow, kEntryColumn + 1).colour, kAnswerColour);
  EXPECT_EQ(text(kEntryRow, kEntryColumn + 3, kEntryCells - 3), std::string(kEntryCells - 3, ' '));
  EXPECT_EQ(m.text.at(kEntryRow, 50).colour, 2);
  EXPECT_EQ(text(kEntryRow, kEntryColumn + kEntryCells, 1), "X");  // the field ends there
  EXPECT_EQ(text(20, 42, 1), "X");                                 // nothing cleared before the answer
}

TEST_F(FileChooser, ListingScreen) {
  for (int row = 1; row <= 25; ++row)
    for (int c = 1; c <= 80; ++c) m.text.at(row, c) = {'X', 7};
  directory("SUB");
  file("TEST.DAT");
  file("a_very_long_file_name.dat");
  show(2, "*.*{Enter}");

  EXPECT_EQ(text(3, 41, 39), "X" + std::string(38, ' '));  // the menu's right side is cleared
  EXPECT_EQ(m.text.at(3, 42).colour, kEraseColour);
  EXPECT_EQ(text(kEntryRow, kEntryColumn - 1, kEntryCells + 2), "X" + std::string(kEntryCells, ' ') + "X");
  EXPECT_EQ(text(4, 47, 10), "page 1 / 1");
  EXPECT_EQ(m.text.at(4, 47).colour, kChooserPageColour);
  EXPECT_EQ(text(20, 47, 28), "LEFT,RIGHT,UP,DOWN,PGUP,PGDN");
  EXPECT_EQ(m.text.at(20, 47).colour, kChooserPageColour);

  struct Cell {
    int row, column;
    std::string shown;
    int colour;
  };
  const Cell cells[] = {
      {5, 46, kEmptyCell, kOtherEntryColour},  // cell 0 is always empty
      {6, 46, ".            16", kDirectoryColour}, {7, 46, "..           16", kDirectoryColour},
      {8, 46, "a_very_long_ 32", kFileColour},      {9, 46, "SUB          16", kDirectoryColour},
      {10, 46, "TEST.DAT     32", kFileColour},     {11, 46, kEmptyCell, kOtherEntryColour},
      {5, 63, kEmptyCell, kOtherEntryColour},       {19, 63, kEmptyCell, kOtherEntryColour},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(text(c.row, c.column, 15), c.shown) << c.row << "," << c.column;
    EXPECT_EQ(m.text.at(c.row, c.column).colour, c.colour) << c.row << "," << c.column;
  }

  const auto& g = m.graphics;
  EXPECT_EQ(kolven::testing::outlineColour(g, kChooserBox), kTextColour);
  EXPECT_EQ(kolven::testing::outlineColour(g, kChooserDivider), kTextColour);
  EXPECT_EQ(g.at(kChooserDivider.left, kChooserDivider.top - 1), kEraseColour);
  EXPECT_EQ(g.at(kChooserDivider.left, kChooserDivider.bottom + 1), kEraseColour);
  EXPECT_TRUE(cursorAt(0, 5));
}

TEST_F(FileChooser, FirstDataPickStoresThePaddedName) {
  file("TEST.DAT");
  file("test.cfg");
  directory("DIR");
  choose(2, "{Enter}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "TEST.DAT      ");
  EXPECT_EQ(chooser.dataPick, 32);
  EXPECT_TRUE(opened(params.dataFileName).has_value());
  // The chosen name's area is cleared for the menu.
  EXPECT_EQ(kolven::testing::outlineColour(m.graphics, kChooserBox), kEraseColour);
  EXPECT_EQ(kolven::testing::outlineColour(m.graphics, chooserCellFrame(0, 6)), kEraseColour);
}

TEST_F(FileChooser, WalkingIntoASubdirectoryAndBack) {
  directory("SUB");
  file("SUB/x.dat", "inner");
  file("TEST.DAT", "outer");

  // ".", "..", "SUB", "TEST.DAT"
  choose(2, "*.*{Enter}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "SUB\\*.*");
  EXPECT_EQ(chooser.dataPick, 16);

  // An empty answer lists the chosen directory: ".", "..", "x.dat".
  show(2, "{Enter}");
  EXPECT_EQ(text(8, 46, 15), "x.dat        32");
  EXPECT_EQ(chooser.chooserPrefix, "SUB\\");
  EXPECT_EQ(chooser.chooserSeparator, "\\");

  // Up the tree again through "..".
  choose(2, "{Enter}{Down}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "SUB\\..\\*.*");
  choose(2, "{Enter}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "SUB\\..\\SUB\\*.*");

  choose(2, "{Enter}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "SUB\\..\\SUB\\x.dat");
  EXPECT_EQ(opened(params.dataFileName).value_or(""), "inner");
  EXPECT_EQ(chooser.dataPick, 32);

  // The next activation, from either item, only clears the pick.
  const size_t keysBefore = keys.keysRead();
  choose(0, "");
  EXPECT_EQ(chooser.dataPick, 0);
  EXPECT_EQ(params.parameterFileName, "");
  EXPECT_EQ(keys.keysRead(), keysBefore);

  // Then an empty answer lists "*.dat" here again, with no prefix.
  choose(2, "{Enter}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "TEST.DAT");
  EXPECT_EQ(opened(params.dataFileName).value_or(""), "outer");
}

TEST_F(FileChooser, PendingPicksOfBothItems) {
  file("RUN1.CFG");
  file("TEST.DAT");
  choose(0, "{Enter}{Down}{Enter}");
  EXPECT_EQ(params.parameterFileName, "RUN1.CFG      ");
  EXPECT_EQ(chooser.parameterPick, 32);
  // Item 2 is swallowed by the parameter file's pick...
  choose(2, "");
  EXPECT_EQ(chooser.parameterPick, 0);
  EXPECT_EQ(params.dataFileName, "");
  // ... and the next one asks.
  choose(2, "{Enter}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "TEST.DAT      ");
  EXPECT_EQ(params.parameterFileName, "RUN1.CFG      ");
}

TEST_F(FileChooser, QuitLeavesEverythingAsItWas) {
  file("TEST.DAT");
  params.dataFileName = "KEEP.DAT";
  chooser.chooserPrefix = "OLD\\";
  chooser.chooserSeparator = "\\";
  choose(2, "q{Enter}");
  EXPECT_EQ(params.dataFileName, "KEEP.DAT");
  EXPECT_EQ(chooser.chooserPrefix, "OLD\\");
  EXPECT_EQ(text(kEntryRow, kEntryColumn, kEntryCells), std::string(kEntryCells, ' '));
  EXPECT_EQ(text(4, 47, 4), "    ");
  EXPECT_TRUE(keys.bells().empty());

  // A pending directory pick whose name is empty leaves nothing to list: ask again.
  chooser.parameterPick = 16;
  params.parameterFileName.clear();
  choose(0, "{Enter}Q{Enter}");
  EXPECT_EQ(chooser.parameterPick, 16);
}

TEST_F(FileChooser, PrefixAndStoredNameByPattern) {
  directory("Data/TSUB");
  file("Data/TEST.DAT", "data");
  file("Data/OTHER.DAT");
  file(
      "Data/X\x95\x5C"
      "1.DAT",
      "data");
  struct Case {
    const char* pattern;
    const char* keys;  // from the start of page 1
    const char* stored;
    const char* prefix;
    const char* separator;
  };
  const Case cases[] = {
      {"a:data\\*.dat", "{Down}{Down}", "A:DATA\\TEST.DAT", "A:DATA\\", "\\"},
      {"DATA\\T???.DAT", "{Down}", "DATA\\TEST.DAT", "DATA\\", "\\"},
      {"DATA/T???.DAT", "{Down}", "DATA/TEST.DAT", "DATA/", "\\"},
      {"DATA/*.DAT", "{Down}{Down}", "DATA/TEST.DAT", "DATA/", "/"},
      {"DATA\\T*.DAT", "{Down}", "DATA\\TEST.DAT", "DATA\\T", "T"},
      {"DATA\\T*", "{Down}", "DATA\\TSUB\\*.*", "DATA\\T", "T"},
      {"DATA\\TEST.DAT", "{Down}", "DATA\\TEST.DAT", "DATA\\T", "T"},  // no wildcard: both kept
      // The double-byte character 0x95 0x5C (typed here in UTF-8) is no separator.
      {"DATA\\X" HYO "?.DAT", "{Down}",
       "DATA\\X\x95\x5C"
       "1.DAT",
       "DATA\\", "\\"},
      {"DATA\\X" HYO "*.DAT", "{Down}",
       "DATA\\X\x95\x5C"
       "1.DAT",
       "DATA\\X\x95\x5C", "\x95\x5C"},
  };
  for (const auto& c : cases) {
    std::string script = std::string(c.pattern) + "{Enter}" + c.keys + "{Enter}";
    choose(2, script);
    EXPECT_EQ(params.dataFileName, c.stored) << c.pattern;
    EXPECT_EQ(chooser.chooserPrefix, c.prefix) << c.pattern;
    EXPECT_EQ(chooser.chooserSeparator, c.separator) << c.pattern;
    if (chooser.dataPick == 32) {
      EXPECT_EQ(opened(params.dataFileName).value_or(""), "data") << c.pattern;
      choose(2, "");  // clears the pick
    } else {
      chooser.dataPick = 0;
    }
  }

  // A drive colon ends the prefix; the chosen file keeps the drive.
  file("HERE.DAT", "here");
  choose(2, "A:*.DAT{Enter}{Down}{Enter}");
  EXPECT_EQ(chooser.chooserPrefix, "A:");
  EXPECT_EQ(chooser.chooserSeparator, ":");
  EXPECT_EQ(params.dataFileName, "A:HERE.DAT");
  EXPECT_EQ(opened(params.dataFileName).value_or(""), "here");
  choose(2, "");

  // A root directory that does not exist here lists nothing; cell 0 stores blanks.
  choose(0, "Z:\\NO_SUCH_DIR\\*.CFG{Enter}{Enter}");
  EXPECT_EQ(chooser.chooserPrefix, "Z:\\NO_SUCH_DIR\\");
  EXPECT_EQ(params.parameterFileName, std::string(14, ' '));
  EXPECT_EQ(chooser.parameterPick, 0);
}

// A directory named by a double-byte character ending in 0x5C is walked into
// and out of like any other.
TEST_F(FileChooser, DoubleByteDirectoryEndingIn5C) {
  directory("\x95\x5C");
  file("\x95\x5C/IN.DAT", "in");
  choose(2, "*.*{Enter}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "\x95\x5C\\*.*");
  choose(2, "{Enter}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(chooser.chooserPrefix, "\x95\x5C\\");
  EXPECT_EQ(params.dataFileName, "\x95\x5C\\IN.DAT");
  EXPECT_EQ(opened(params.dataFileName).value_or(""), "in");
}

TEST_F(FileChooser, LongNamesAreShownCutButStoredWhole) {
  file("measurement_of_tuesday.dat", "long");
  directory("long_directory_name");
  file("long_directory_name/in.dat", "in");
  choose(2, "{Enter}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "measurement_of_tuesday.dat");
  EXPECT_EQ(opened(params.dataFileName).value_or(""), "long");
  choose(2, "");

  choose(2, "*.*{Enter}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, "long_directory_name\\*.*");
  show(2, "{Enter}");
  EXPECT_EQ(text(8, 46, 15), "in.dat       32");
}

TEST_F(FileChooser, PageCounts) {
  struct Case {
    int entries;
    const char* pageLine;
  };
  for (const Case& c : {Case{29, "page 1 / 2 "}, Case{30, "page 1 / 2 "}, Case{400, "page 1 / 14"}}) {
    SCOPED_TRACE(c.entries);
    manyFiles(c.entries);
    show(2, "{Enter}");
    EXPECT_EQ(text(4, 47, 11), c.pageLine);
    for (int i = 1; i <= c.entries; ++i) std::filesystem::remove(numbered(i));
  }
  // Back from page 10 to 9, the shorter page line leaves no digit behind.
  manyFiles(400);
  show(2, "{Enter}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgUp}");
  EXPECT_EQ(text(4, 47, 13), "page 9 / 14  ");
}

TEST_F(FileChooser, PagingKeepsTheCursorPlace) {
  manyFiles(29);
  // Page 2 of 29 entries holds only empty cells.
  show(2, "{Enter}{Down}{Right}{PgDn}");
  EXPECT_EQ(text(4, 47, 10), "page 2 / 2");
  EXPECT_EQ(text(5, 46, 15), kEmptyCell);
  EXPECT_EQ(text(19, 63, 15), kEmptyCell);
  EXPECT_TRUE(cursorAt(1, 6));
  EXPECT_FALSE(cursorAt(0, 6));
  EXPECT_TRUE(keys.bells().empty());

  file(numbered(30));
  // The 30th entry is the first cell of page 2; back on page 1 the cursor
  // stays on its row and column.
  show(2, "{Enter}{PgDn}");
  EXPECT_EQ(text(5, 46, 15), "F0030.DAT    32");
  EXPECT_EQ(text(6, 46, 15), kEmptyCell);
  choose(2, "{Enter}{Down}{PgDn}{PgUp}{Enter}");
  EXPECT_EQ(params.dataFileName, "F0001.DAT     ");
}

TEST_F(FileChooser, CursorWrapsBetweenColumnsOnThePage) {
  manyFiles(40);
  // Up from row 5 of the left column: row 19 of the right column (cell 29).
  choose(2, "{Enter}{Up}{Enter}");
  EXPECT_EQ(params.dataFileName, numbered(29) + "     ");
  choose(2, "");
  // Down from row 19 of the right column: row 5 of the left column (cell 0).
  choose(2, "{Enter}{Up}{Down}{Enter}");
  EXPECT_EQ(params.dataFileName, std::string(14, ' '));
  EXPECT_EQ(chooser.dataPick, 0);
  // Down from row 19 of the left column: row 5 of the right column (cell 15).
  std::string downs;
  for (int i = 0; i < 15; ++i) downs += "{Down}";
  choose(2, "{Enter}" + downs + "{Enter}");
  EXPECT_EQ(params.dataFileName, numbered(15) + "     ");
  choose(2, "");
  // On page 2 (cells 30..59): Up wraps to cell 59, Left to cell 44, then up to cell 40.
  choose(2, "{Enter}{PgDn}{Up}{Left}{Up}{Up}{Up}{Up}{Enter}");
  EXPECT_EQ(params.dataFileName, numbered(40) + "     ");
}

TEST_F(FileChooser, RefusedMovesBeep) {
  manyFiles(40);  // two pages
  show(2, "{Enter}{Left}{Esc}x{Right}{Right}{PgUp}{PgDn}{PgDn}{Backspace}");
  // Left in the left column, Right in the right, Page Up on the first page and
  // Page Down on the last beep; Escape, a character and Backspace do nothing.
  EXPECT_EQ(keys.bells(), (std::vector<size_t>{2, 6, 7, 9}));
  EXPECT_TRUE(cursorAt(1, 5));
  EXPECT_EQ(text(4, 47, 10), "page 2 / 2");
}

TEST_F(FileChooser, KeepsRoomForNineHundredNinetyNineEntries) {
  manyFiles(1005);
  show(2, "{Enter}");
  EXPECT_EQ(keys.bells(), (std::vector<size_t>{1}));  // once, when the list is shown
  EXPECT_EQ(text(4, 47, 11), "page 1 / 34");
  std::string toLast;
  for (int i = 1; i < 34; ++i) toLast += "{PgDn}";
  // Page 34 shows cells 990..1019: entries 990..999, then empty cells.
  show(2, "{Enter}" + toLast);
  EXPECT_EQ(text(4, 47, 12), "page 34 / 34");
  EXPECT_EQ(text(5, 46, 15), "F0990.DAT    32");
  EXPECT_EQ(text(14, 46, 15), "F0999.DAT    32");
  EXPECT_EQ(text(15, 46, 15), kEmptyCell);
  EXPECT_EQ(text(19, 63, 15), kEmptyCell);
  choose(2, "{Enter}" + toLast + "{Up}{Enter}");  // cell 1019
  EXPECT_EQ(params.dataFileName, std::string(14, ' '));
}

}  // namespace
}  // namespace kolven
