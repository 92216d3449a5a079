/*
 * Turns keys into selection moves and changes of the settings, and draws the menu that shows them.
 * The main loop calls refreshMenu, then repeats drawMenuItems, waitMenuKey and handleMenuKey until
 * the returned MenuNext asks for something else. Enter leads to runAction, which reads an answer
 * on the entry line or passes a run back to the loop. Refusals leave as RunFailure and notes in
 * entryNote; the loop shows both through showEntryLine. The selected item lives in the shared
 * state's cursor, and its outline is erased here on a move and drawn anew with the items.
 */
#include "app/menu.h"

#include "app/menu_items.h"
#include "app/menu_layout.h"
#include "app/parameter_file.h"
#include "core/entry_message.h"
#include "core/failure_messages.h"
#include "core/number_format.h"
#include "core/screen_layout.h"
#include "core/text_case.h"
#include "data/grid_file.h"
#include "files/file_chooser.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace kolven {

namespace pf = platform;
using platform::Key;
using platform::KeyKind;
using platform::writeAt;

namespace {

// The key that opens the live view; no item has it.
constexpr char kViewKey = 'V';
// "F10=STOP" takes columns 15 to 22, so a hint at 25 leaves two columns free between them.
constexpr int kMenuViewHintColumn = kMenuStopHintColumn + 10;

// Both columns are included: 42 to 79 writes 38 blanks.
void blank(int row, int firstColumn, int lastColumn) {
  writeAt(row, firstColumn, std::string(size_t(lastColumn - firstColumn + 1), ' '));
}

// The graphics outline round an item.
void outline(MenuCursor c, int colour) { drawFrame(menuItemOutline(c.side, c.row), colour); }

// Marks which item is being changed: "IN" for the left column, "CHG" for the right. A letter gets
// its leading blank by hand, while a digit goes through the number form.
void openEntryLine(const MenuItem& item) {
  drawFrame(kEntryFrame, kTextColour);
  pf::setTextColour(kFrameColour);
  writeAt(kEntryRow, kEntryLabelColumn, item.side == 0 ? "IN" : "CHG");
  pf::setTextColour(kAnswerColour);
  const bool digit = item.key >= '0' && item.key <= '9';
  writeAt(kEntryRow, kEntryKeyColumn, digit ? spacedForm(int16_t(item.key - '0')) : std::string(" ") + item.key);
}

std::string readEntry() {
  pf::locate(kEntryRow, kEntryColumn);
  pf::setTextColour(kAnswerColour);
  return pf::readLine("? ");
}

// A text item asks again until its answer is taken.
void enterText(const MenuItem& item, ParameterSet& params) {
  // Kept is an answer for numbers only, so whatever is not Changed here is a refusal: the bell
  // rings and the question comes again.
  for (;;) {
    const std::string typed = readEntry();
    blankEntryField();
    if (applyEntry(item, typed, params) == EntryOutcome::Changed) return;
    pf::bell();
  }
}

// A number too large to hold, or no number, keeps the old value.
void enterNumber(const MenuItem& item, ParameterSet& params) {
  // Unlike a text, a number is asked for once; after a refusal the bell rings and the old value
  // stands.
  const EntryOutcome outcome = applyEntry(item, readEntry(), params);
  blankEntryField();
  if (outcome == EntryOutcome::Kept) return;
  // The whole field: a line typed up to the frame reaches its last cell.
  fillArea(kEntryFrame, kEraseColour);
  if (outcome == EntryOutcome::Refused) pf::bell();
}

// "Q" leaves without saving, and an empty answer takes the present parameter file name. Only a
// typed name is upper-cased; the present one stays as spelt.
void saveAs(ParameterSet& params) {
  std::string name = upperCase(trimBlanks(readEntry()));
  if (name == "Q") {
    blankEntryField();
    return;
  }
  if (name.empty()) name = params.parameterFileName;
  blankEntryField();
  fillArea(kListArea, kEraseColour);
  if (trimBlanks(name).empty()) throw failure(Failure::NoFileName);
  // Set before the write because writeParameterFile takes its path from the settings.
  params.parameterFileName = name;
  writeParameterFile(params);
}

// A grid file gives the sizes, the reduced rates and the origin; the entry
// line says so.
void takeSizesFromGridFile(ProgramState& state) {
  // Without a shape the note stays as it was; the main loop has emptied it before handing over the
  // key.
  if (const std::optional<GridShape> shape = takeGridShape(state.params)) state.entryNote = gridShapeNote(*shape);
}

// The first switch handles the actions that need no answer and returns from them; the others fall
// through to the entry line, which must be open before the second switch asks anything.
MenuNext runAction(ProgramState& state, const MenuItem& item) {
  ParameterSet& params = state.params;
  switch (item.action) {
    case ItemAction::End:
      pf::clearScreen();
      return MenuNext::End;
    case ItemAction::Run:
      pf::clearScreen();
      return MenuNext::StartRun;
    case ItemAction::ReadFile:
      // Reading draws nothing, so the list area is cleared first, whatever the file holds.
      fillArea(kListArea, kEraseColour);
      // As at item H: a name of blanks only (the chooser's empty cell) is no name.
      if (trimBlanks(params.parameterFileName).empty()) throw failure(Failure::NoFileName);
      // The file comes first, so that the sizes of a grid replace those the records gave and not
      // the other way round.
      readParameterFile(params);
      takeSizesFromGridFile(state);
      return MenuNext::Refresh;
    default:
      break;
  }
  openEntryLine(item);
  switch (item.action) {
    case ItemAction::ChooseFile:
      // The chooser is told which item asked by its number, 0 or 2.
      chooseFile(item.key - '0', params, state.chooser);
      if (item.key == '2' && state.chooser.dataPick == pf::kAttributeFile) takeSizesFromGridFile(state);
      break;
    case ItemAction::Choice:
    case ItemAction::UpperText:
    case ItemAction::Title:
      enterText(item, params);
      break;
    case ItemAction::Integer:
    case ItemAction::Real:
      enterNumber(item, params);
      break;
    case ItemAction::SaveAs:
      saveAs(params);
      break;
    default:
      break;
  }
  return MenuNext::Refresh;
}

// Down and Up run through both columns as one ring: below row 22 on the left comes row 3 on the
// right, and below row 8 there comes row 3 on the left. Left and Right keep the row; where no item
// lies that way the cursor stays and bells is set, so Right from row 10 gives one bell and Left
// from the left column two. The row limits must match the items table.
MenuCursor moved(MenuCursor c, KeyKind direction, int* bells) {
  const int lastRow = c.side == 0 ? 22 : 8;
  switch (direction) {
    case KeyKind::Down:
      if (c.row < lastRow) return {c.row + 1, c.side};
      return c.side == 0 ? MenuCursor{3, 1} : MenuCursor{3, 0};
    case KeyKind::Up:
      if (c.row > 3) return {c.row - 1, c.side};
      return c.side == 0 ? MenuCursor{8, 1} : MenuCursor{22, 0};
    case KeyKind::Left:
      if (c.side == 1) return {c.row, 0};
      *bells = 2;
      return c;
    case KeyKind::Right:
      if (c.side == 0 && c.row <= 8) return {c.row, 1};
      *bells = 1;
      return c;
    default:
      return c;
  }
}

// Only erases the old outline; the new one appears with drawMenuItems, so the caller has to return
// DrawItems.
void select(ProgramState& state, MenuCursor to) {
  outline(state.cursor, kEraseColour);
  state.cursor = to;
}

}  // namespace

// The defaults are applied first so that the values shown are the ones in force. Blanking must
// precede the values, and it also wipes the labels of the right column, so drawMenuItems has to
// follow.
void refreshMenu(ProgramState& state) {
  applyRefreshDefaults(state.params);
  pf::setTextColour(kTextColour);
  for (int row = 3; row <= 20; ++row) blank(row, 42, 79);
  drawFrame(kEntryFrame, kEraseColour);
  blank(kEntryRow, kEntryLabelColumn, kEntryKeyColumn + 2);
  for (int row = 3; row <= 21; ++row) blank(row, 28, 41);
  // Numbers on the left start at column 27, one before the texts, which the pass above does not
  // reach.
  for (int row = 5; row <= 20; ++row) blank(row, 27, 40);
  for (int row = 3; row <= 6; ++row) blank(row, 66, 79);

  for (const MenuItem& item : menuItems()) {
    ShownValue value = shownValue(item, state.params);
    if (value.column == 0) continue;
    // Long texts stop short of the frame's right line.
    const size_t room = size_t(80 - value.column);
    // A value at column 67 has room for 13 characters, columns 67 to 79.
    if (value.text.size() > room) value.text.resize(room);
    writeAt(item.row, value.column, value.text);
  }
}

void drawMenuItems(const ProgramState& state) {
  // The selected item is drawn with the two colours of key and label exchanged.
  auto draw = [&](const MenuItem& item) {
    const bool selected = cursorOf(item) == state.cursor;
    pf::setTextColour(selected ? kTextColour : kAnswerColour);
    writeAt(item.row, keyLabelColumn(item), std::string(1, item.key) + "|");
    pf::setTextColour(selected ? kAnswerColour : kTextColour);
    writeAt(item.row, labelColumn(item), item.label);
  };
  for (const MenuItem& item : menuItems())
    if (item.side == 0) draw(item);
  pf::setTextColour(kMenuStopColour);
  writeAt(kStopHintRow, kMenuStopHintColumn, "F10=STOP");
  writeAt(kStopHintRow, kMenuViewHintColumn, std::string(1, kViewKey) + "=VIEW");
  for (const MenuItem& item : menuItems())
    if (item.side == 1) draw(item);
  outline(state.cursor, kSelectionColour);
}

// Only a to z are changed, because the items and the view key are compared in upper case; other
// keys come back as they are.
Key waitMenuKey() {
  Key key = pf::waitKey();
  if (key.kind == KeyKind::Character && key.character >= 'a' && key.character <= 'z')
    key.character = uint8_t(key.character - 'a' + 'A');
  return key;
}

// A character only moves the selection, and Enter acts on it; V alone works at once. A key that no
// item has changes nothing but still has the items drawn again.
MenuNext handleMenuKey(ProgramState& state, Key key) {
  switch (key.kind) {
    case KeyKind::Character:
      if (key.character == kViewKey) return MenuNext::OpenView;
      if (const MenuItem* item = itemForKey(key.character)) select(state, cursorOf(*item));
      return MenuNext::DrawItems;
    case KeyKind::Up:
    case KeyKind::Down:
    case KeyKind::Left:
    case KeyKind::Right: {
      int bells = 0;
      const MenuCursor to = moved(state.cursor, key.kind, &bells);
      for (int i = 0; i < bells; ++i) pf::bell();
      select(state, to);
      return MenuNext::DrawItems;
    }
    case KeyKind::Enter:
      if (const MenuItem* item = itemAt(state.cursor)) return runAction(state, *item);
      return MenuNext::DrawItems;
    default:
      return MenuNext::DrawItems;
  }
}

// The field is blanked first so that a short message leaves no tail of a longer one.
void showEntryLine(const EntryLine& line) {
  blankEntryField();
  if (line.kind == EntryLine::Kind::Note) {
    writeAt(kEntryRow, kEntryColumn, kTextColour, entryMessage(line.text));
    return;
  }
  writeAt(kEntryRow, kEntryColumn, entryMessage(line.text));
  pf::bell();
}

void clearEntryMessage() { blankEntryField(); }

}  // namespace kolven
