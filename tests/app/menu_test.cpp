/*
 * Drives the menu with scripted keys on a machine held in memory and checks the text cells, the
 * outlines, the settings and the bells. The fixture's run queues the keys and starts the program,
 * which goes on until item Q ends it or the keys run out; the latter is why most calls expect
 * false. State, screen and bells last through a test, so later scripts build on earlier ones and
 * many bell checks subtract a count taken before. The two tests of the arrow keys call
 * handleMenuKey directly, without the main loop.
 */
#include "app/menu.h"

#include "app/menu_items.h"
#include "app/menu_layout.h"
#include "core/screen_layout.h"
#include "menu_fixture.h"
#include "support/screen_boxes.h"

namespace kolven {
namespace {

using platform::Key;
using platform::KeyKind;
using testing::MenuFixture;
using testing::outlineColour;
using Menu = MenuFixture;

// An 80-column row with texts placed at their columns.
struct RowText {
  std::string line = std::string(80, ' ');
  // Columns count from 1, so at(3, ...) writes from index 2. The text replaces as many blanks as
  // it has bytes, which keeps the row at 80 as long as it fits.
  RowText& at(int column, std::string_view s) {
    line.replace(size_t(column - 1), s.size(), s);
    return *this;
  }
};

// The row inside the frame's side lines.
std::string framed(const RowText& r) { return "│" + r.line.substr(1, 78) + "│"; }

// The cursor must stand on an item, since the result of itemAt is used without a test.
char selectedKey(const ProgramState& state) { return itemAt(state.cursor)->key; }

TEST_F(Menu, StartScreenShowsLabelsStartValuesAndHighlight) {
  // Anything but the 0.75 expected below, so that the check shows the program's start setting it.
  state.lastRun.verticalScale = 1.0f;
  EXPECT_FALSE(run(""));

  EXPECT_EQ(row(3), framed(RowText{}.at(3, "0|Parameter file (*.CFG)").at(42, "J|Title name (Y-axis)")));
  EXPECT_EQ(row(4), framed(RowText{}.at(3, "1|Read parameter file").at(42, "K|Title name (X-axis)")));
  EXPECT_EQ(row(5), framed(RowText{}.at(3, "2|Data file name (*.DAT)").at(42, "L|Reduced rate (Y-axis)").at(67, "1")));
  EXPECT_EQ(row(7),
            framed(RowText{}.at(3, "4|Data number (Y-axis)").at(28, "0").at(42, "N|Real value of Y(0)").at(67, "0")));
  EXPECT_EQ(row(12), framed(RowText{}.at(3, "9|DB-tansform (N/Y)")));
  EXPECT_EQ(row(17), framed(RowText{}.at(3, "E|Contour space (LN/DB)").at(28, "0")));
  EXPECT_EQ(row(18), framed(RowText{}.at(3, "F|6Figs/1Fig, Write(M/S)")));
  EXPECT_EQ(row(21), framed(RowText{}.at(3, "I|Overview/Make PK-files")));
  EXPECT_EQ(row(22), framed(RowText{}.at(3, "Q|END").at(15, "F10=STOP").at(25, "V=VIEW")));

  // Row 3 in the left column; the second number is 1 for the right column, where J shares this
  // row.
  EXPECT_EQ(state.cursor, (MenuCursor{3, 0}));
  EXPECT_EQ(state.lastRun.verticalScale, 0.75f);
  const auto& t = machine.text;
  // The selected item swaps the colours of its key and its label.
  EXPECT_EQ(t.at(3, 3).colour, kTextColour);
  EXPECT_EQ(t.at(3, 5).colour, kAnswerColour);
  EXPECT_EQ(t.at(4, 3).colour, kAnswerColour);
  EXPECT_EQ(t.at(4, 5).colour, kTextColour);
  EXPECT_EQ(t.at(3, 42).colour, kAnswerColour);
  EXPECT_EQ(t.at(3, 44).colour, kTextColour);
  EXPECT_EQ(t.at(7, 28).colour, kTextColour);
  EXPECT_EQ(t.at(kStopHintRow, kMenuStopHintColumn).colour, kMenuStopColour);

  const auto& g = machine.graphics;
  const PixelBox outline = menuItemOutline(0, 3);
  EXPECT_EQ(outlineColour(g, outline), kSelectionColour);
  // The first sample lies on the top edge and the second 7 pixels lower, inside the box, which
  // shows an outline and no filled area. The third lies just below the bottom edge.
  EXPECT_EQ(g.at(100, outline.top), kSelectionColour);
  EXPECT_EQ(g.at(100, outline.top + 7), kEraseColour);
  EXPECT_EQ(g.at(outline.left, outline.bottom + 1), kEraseColour);
}

TEST_F(Menu, OutlineMovesWithTheSelection) {
  // The letter J selects the item beside 0, so both outlines lie on the same row and only the
  // column differs.
  EXPECT_FALSE(run("j"));
  EXPECT_EQ(state.cursor, (MenuCursor{3, 1}));
  EXPECT_EQ(outlineColour(machine.graphics, menuItemOutline(0, 3)), kEraseColour);
  EXPECT_EQ(outlineColour(machine.graphics, menuItemOutline(1, 3)), kSelectionColour);
  EXPECT_EQ(machine.text.at(3, 42).colour, kTextColour);
  EXPECT_EQ(machine.text.at(3, 3).colour, kAnswerColour);
}

TEST_F(Menu, UpAndDownCycleThroughEveryItem) {
  // The 26 steps pass through all 26 items and end where they began. Down runs through the left
  // column to Q and goes on at J at the top of the right one; after O it comes back to 0.
  std::string down(1, selectedKey(state));
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(handleMenuKey(state, Key::of(KeyKind::Down)), MenuNext::DrawItems);
    down += selectedKey(state);
  }
  EXPECT_EQ(down, "0123456789ABCDEFGHIQJKLMNO0");
  std::string up(1, selectedKey(state));
  for (int i = 0; i < 26; ++i) {
    handleMenuKey(state, Key::of(KeyKind::Up));
    up += selectedKey(state);
  }
  EXPECT_EQ(up, "0ONMLKJQIHGFEDCBA9876543210");
  EXPECT_EQ(bellCount(), 0u);
}

// One sideways key press: the item it starts from, the item it should end on and how often the
// bell should ring.
struct SidewaysCase {
  char from;
  KeyKind key;
  char to;
  size_t bells;
};

// Right moves to the item on the same row, as from 0 to J. Items 6 and Q have no neighbour there
// and K is already on the right, so these ring once. Left from the left column rings twice.
TEST_F(Menu, SidewaysMovesAndTheirBells) {
  const SidewaysCase cases[] = {
      {'0', KeyKind::Right, 'J', 0}, {'5', KeyKind::Right, 'O', 0}, {'6', KeyKind::Right, '6', 1},
      {'Q', KeyKind::Right, 'Q', 1}, {'K', KeyKind::Right, 'K', 1}, {'O', KeyKind::Left, '5', 0},
      {'J', KeyKind::Left, '0', 0},  {'3', KeyKind::Left, '3', 2},  {'G', KeyKind::Left, 'G', 2},
  };
  for (const SidewaysCase& c : cases) {
    state.cursor = cursorOf(*itemForKey(uint8_t(c.from)));
    const size_t before = bellCount();
    handleMenuKey(state, Key::of(c.key));
    EXPECT_EQ(selectedKey(state), c.to) << c.from;
    EXPECT_EQ(bellCount() - before, c.bells) << c.from;
  }
}

TEST_F(Menu, ItemKeysSelectCaseBlindAndUnknownKeysAreSilent) {
  EXPECT_FALSE(run("k"));
  EXPECT_EQ(selectedKey(state), 'K');
  // Only 7 selects anything here. The keys after it must neither move the selection nor ring, so 7
  // is still selected at the end.
  EXPECT_FALSE(run("7p{PgDn}{Esc}?"));
  EXPECT_EQ(selectedKey(state), '7');
  EXPECT_FALSE(run("q"));
  EXPECT_EQ(selectedKey(state), 'Q');
  EXPECT_EQ(bellCount(), 0u);
}

TEST_F(Menu, EntryLineShowsMarkerKeyAndPrompt) {
  // The script stops while the entry is open, which leaves the entry line on the screen for the
  // checks. The next run starts the program afresh, so its m is a menu key and no entry text.
  EXPECT_FALSE(run("8{Enter}"));
  EXPECT_EQ(cells(kEntryRow, kEntryLabelColumn, 10), "IN  8  ?  ");
  EXPECT_EQ(machine.text.at(kEntryRow, kEntryLabelColumn).colour, kFrameColour);
  EXPECT_EQ(machine.text.at(kEntryRow, kEntryKeyColumn + 1).colour, kAnswerColour);
  EXPECT_EQ(machine.text.at(kEntryRow, kEntryColumn).colour, kAnswerColour);
  EXPECT_EQ(outlineColour(machine.graphics, kEntryFrame), kTextColour);

  EXPECT_FALSE(run("m{Enter}ab"));
  EXPECT_EQ(cells(kEntryRow, kEntryLabelColumn, 11), "CHG M  ? ab");
}

TEST_F(Menu, ChoiceItemsHoldTheUserUntilAnAllowedValue) {
  EXPECT_FALSE(run("8{Enter}x{Enter}{Enter}max{Enter}"));
  EXPECT_EQ(state.params.normalization, "MAX");
  // A bell is logged with the number of keys read by then. 8, Enter, x, Enter makes 4 for the
  // refused x, and the empty entry follows at 5.
  EXPECT_EQ(keys.bells(), (std::vector<size_t>{4, 5}));
  EXPECT_EQ(cells(11, 28, 4), "MAX ");
  EXPECT_EQ(cells(kEntryRow, kEntryLabelColumn, 8), std::string(8, ' '));  // entry line taken away

  // Only "yes" is refused, which brings the two earlier bells to three.
  EXPECT_FALSE(run("9{Enter}yes{Enter}y{Enter}F{Enter}s{Enter}G{Enter}n{Enter}"));
  EXPECT_EQ(state.params.dbTransform, "Y");
  EXPECT_EQ(state.params.runMode, "S");
  EXPECT_EQ(state.params.hiddenLine, "N");
  EXPECT_EQ(bellCount(), 3u);
}

struct NumberCase {
  const char* script;
  std::string shown;  // the value cells after the refresh
  size_t bells;
};

TEST_F(Menu, NumberEntryConvertsRoundsAndKeeps) {
  // The cases run in order on the same settings, so a kept value is the one the case before left.
  // Leading digits count and a text without any gives 0, while q keeps the value silently. Whole
  // numbers round halves to even: 40.5 gives 40, 41.5 gives 42 and -2.5 gives -2. For item L an
  // entry of 0 becomes 1.
  const NumberCase cases[] = {
      {"C{Enter}12abc{Enter}", " 12 ", 0}, {"C{Enter}abc{Enter}", " 0 ", 0},   {"C{Enter}1e2{Enter}", " 100 ", 0},
      {"C{Enter}-.5{Enter}", "-.5 ", 0},   {"C{Enter}q{Enter}", "-.5 ", 0},    {"C{Enter}1e99{Enter}", "-.5 ", 1},
      {"5{Enter}40.5{Enter}", " 40 ", 0},  {"5{Enter}41.5{Enter}", " 42 ", 0}, {"5{Enter}-2.5{Enter}", "-2 ", 0},
      {"5{Enter}40000{Enter}", "-2 ", 1},  {"L{Enter}0{Enter}", " 1 ", 0},     {"L{Enter}-2{Enter}", "-2 ", 0},
  };
  for (const NumberCase& c : cases) {
    const size_t before = bellCount();
    EXPECT_FALSE(run(c.script));
    const MenuItem& item = *itemAt(state.cursor);
    // Reading starts one cell to the left of the value, where a minus sign goes and a positive
    // number leaves a blank. The blank at the end of each expected text shows that a longer old
    // value was wiped.
    EXPECT_EQ(cells(item.row, textValueColumn(item) - 1, int(c.shown.size())), c.shown) << c.script;
    EXPECT_EQ(bellCount() - before, c.bells) << c.script;
  }
  EXPECT_EQ(state.params.azimuthDeg, -0.5f);
  EXPECT_EQ(state.params.nx, -2);
  EXPECT_EQ(state.params.reducedRateY, -2.0f);
}

// A line fills the entry field to the frame (36 characters after the prompt);
// whatever an entry does with it, the whole field is blank afterwards.
TEST_F(Menu, FullLengthEntriesLeaveNothingOnTheEntryLine) {
  // 40 digits are more than the field holds, while the next two texts have exactly 36 characters.
  // The tiny one is 1e-34, still within single precision.
  const std::string digits(40, '1');
  const std::string huge = "1E" + std::string(34, '9');
  const std::string tiny = "0." + std::string(33, '0') + "1";
  const struct {
    std::string script;
    size_t bells;
  } cases[] = {
      {"4{Enter}" + digits + "{Enter}", 1},  // refused: beyond the 16-bit range
      {"B{Enter}" + huge + "{Enter}", 1},    // refused: beyond single precision
      {"B{Enter}" + tiny + "{Enter}", 0},    // taken
      {"3{Enter}" + digits + "{Enter}", 0},         {"J{Enter}" + digits + "{Enter}", 0},
      {"8{Enter}" + digits + "{Enter}N{Enter}", 1},
  };
  // The last script needs a second entry: item 8 refuses the digits with one bell and holds on
  // until N is given.
  for (const auto& c : cases) {
    const size_t before = bellCount();
    EXPECT_FALSE(run(c.script));
    EXPECT_EQ(cells(kEntryRow, kEntryColumn, kEntryCells), std::string(size_t(kEntryCells), ' ')) << c.script;
    EXPECT_EQ(bellCount() - before, c.bells) << c.script;
  }
}

TEST_F(Menu, FreeTextUpperCasesTheBaseNameAndKeepsTitleCase) {
  // For a title q is plain text, unlike in the number items, where it keeps the old value.
  EXPECT_FALSE(run("3{Enter}run q{Enter}J{Enter}q{Enter}K{Enter}Mixed, Case{Enter}"));
  EXPECT_EQ(state.params.outputBaseName, "RUN Q");
  EXPECT_EQ(state.params.titleY, "q");
  EXPECT_EQ(state.params.titleX, "Mixed, Case");

  // The second byte of a double-byte character is no letter.
  EXPECT_FALSE(run("3{Enter}ヂa{Enter}"));
  // The character is the bytes 83 61 in Shift-JIS, and 61 alone would be the letter a.
  // Upper-casing byte by byte would make it 83 41, another character. The literal is split because
  // the A would otherwise be read as a further hex digit of the escape.
  EXPECT_EQ(state.params.outputBaseName,
            "\x83\x61"
            "A");
}

TEST_F(Menu, EmptyBaseNameIsTakenFromTheParameterFileName) {
  state.params.parameterFileName = "A:\\DATA\\RUN1.CFG";
  // Shows that an empty entry replaces the old base name. The new one is the parameter file's name
  // without its extension, drive and directory included.
  state.params.outputBaseName = "KEEP";
  EXPECT_FALSE(run("3{Enter}{Enter}"));
  EXPECT_EQ(state.params.outputBaseName, "A:\\DATA\\RUN1");
  EXPECT_EQ(cells(6, 28, 13), "A:\\DATA\\RUN1 ");
}

TEST_F(Menu, TextHoldingADoubleQuoteIsRefused) {
  // After a refusal the entry stays open, so "hi" answers the same item without selecting J again.
  // Quotes enclose the texts in the parameter file, so a text cannot hold one.
  EXPECT_FALSE(run("J{Enter}say \"hi\"{Enter}hi{Enter}3{Enter}a\"{Enter}b{Enter}"));
  EXPECT_EQ(state.params.titleY, "hi");
  EXPECT_EQ(state.params.outputBaseName, "B");
  EXPECT_EQ(bellCount(), 2u);
}

TEST_F(Menu, LongTitlesAreShortened) {
  // Twelve characters are shown whole. With thirteen, the first eight and three dots are shown,
  // while the setting keeps the full text.
  EXPECT_FALSE(run("J{Enter}ABCDEFGHIJKL{Enter}K{Enter}ABCDEFGHIJKLM{Enter}"));
  EXPECT_EQ(cells(3, 67, 13), "ABCDEFGHIJKL ");
  EXPECT_EQ(cells(4, 67, 13), "ABCDEFGH...  ");
  EXPECT_EQ(state.params.titleX, "ABCDEFGHIJKLM");
}

TEST_F(Menu, LongTextsStopShortOfTheFrame) {
  state.params.dataFileName = std::string(60, 'D');
  EXPECT_FALSE(run(""));
  // The 14 cells are columns 28 to 41, up to where the right column's labels begin.
  EXPECT_EQ(cells(5, 28, 14), std::string(14, 'D'));
  // The end of this row and the start of the next are unchanged, so the long name did not wrap.
  EXPECT_EQ(machine.text.at(5, 80).code, 15);
  EXPECT_EQ(machine.text.at(6, 1).code, 15);
  EXPECT_EQ(cells(6, 2, 4), " 3|P");
}

TEST_F(Menu, ReadWithNoNameSaysSo) {
  // No name at all, and the blanks the chooser's empty first cell stores.
  for (const std::string name : {"", "              "}) {
    state.params.parameterFileName = name;
    // A value to recognise afterwards: a refused read must not change it.
    state.params.heightFactor = 2;
    const size_t bellsBefore = bellCount();
    EXPECT_FALSE(run("1{Enter}"));
    EXPECT_EQ(cells(22, 40, 38), "NO FILE NAME" + std::string(26, ' ')) << '"' << name << '"';
    EXPECT_EQ(bellCount(), bellsBefore + 1);
    EXPECT_EQ(state.params.parameterFileName, name);
    EXPECT_EQ(state.params.heightFactor, 2.0f);
  }
}

TEST_F(Menu, FailuresShowOnTheEntryLineUntilTheNextKey) {
  state.params.parameterFileName = "NO_SUCH_FILE.CFG";
  state.params.heightFactor = 2;
  EXPECT_FALSE(run("1{Enter}"));
  EXPECT_EQ(cells(kEntryRow, kEntryColumn, 26), "NO FILE: NO_SUCH_FILE.CFG ");
  // The bell comes with the second key, the Enter that starts the read.
  EXPECT_EQ(keys.bells(), (std::vector<size_t>{2}));
  EXPECT_EQ(state.params.heightFactor, 2.0f);
  EXPECT_EQ(selectedKey(state), '1');

  EXPECT_FALSE(run("{Down}"));
  EXPECT_EQ(cells(kEntryRow, kEntryColumn, kEntryCells), std::string(kEntryCells, ' '));
}

TEST_F(Menu, SaveWithNoNameAtAllIsRefused) {
  // The first Enter opens the entry and the second gives it empty, with no earlier name to fall
  // back on.
  EXPECT_FALSE(run("H{Enter}{Enter}"));
  EXPECT_EQ(cells(kEntryRow, kEntryColumn, 13), "NO FILE NAME ");
  EXPECT_EQ(bellCount(), 1u);
  EXPECT_EQ(state.params.parameterFileName, "");

  EXPECT_FALSE(run("H{Enter}q{Enter}"));  // Q keeps the name as it is
  EXPECT_EQ(state.params.parameterFileName, "");
  EXPECT_EQ(bellCount(), 1u);
}

TEST_F(Menu, EndClearsTheScreenAndStopLeavesIt) {
  // Running out of keys leaves the menu on the screen, which gives the run that ends by Q
  // something to clear.
  EXPECT_FALSE(run("2"));
  EXPECT_NE(row(1), "");
  EXPECT_TRUE(run("q{Enter}"));
  EXPECT_EQ(platform::screenText(machine.text), std::string(25, '\n'));
}

TEST_F(Menu, RunComesBackToTheFrameWithItemZeroSelected) {
  // Start values have steps of 0, so the run comes back at once with a message.
  machine.text.at(24, 10).code = 'X';
  // The 5 moves the selection away and i picks the item to run, so finding item 0 selected shows
  // that the return resets it.
  EXPECT_FALSE(run("5i{Enter}"));
  EXPECT_EQ(selectedKey(state), '0');
  // The stray X put here before the run must have been wiped with the rest of the screen.
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(1).substr(0, 15), std::string(15, '='));
  EXPECT_NE(cells(kEntryRow, kEntryColumn, kEntryCells), std::string(kEntryCells, ' '));
  EXPECT_EQ(keys.bells(), (std::vector<size_t>{3}));
  EXPECT_EQ(outlineColour(machine.graphics, menuItemOutline(0, 3)), kSelectionColour);
}

}  // namespace
}  // namespace kolven
