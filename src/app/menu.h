#pragma once
#include <string>
#include <string_view>

#include "app/program_state.h"
#include "platform/key.h"

namespace kolven {

// How the main loop goes on after a key.
enum class MenuNext {
  DrawItems,  // draw the items again, then wait
  Refresh,    // refresh the values, draw, wait
  StartRun,   // the screen is cleared: hand over to the run
  OpenView,   // hand over to the live view (V)
  End,        // the screen is cleared: the program ends
};

// Applies the refresh defaults, blanks the value areas and the entry line, and
// shows every value.
void refreshMenu(ProgramState& state);
// Every item with the highlight of the selected one, and "F10=STOP".
void drawMenuItems(const ProgramState& state);
// Waits for a key; letters come back in upper case.
platform::Key waitMenuKey();
// Moves the selection or, on Enter, runs the selected item's action. Throws
// RunFailure when the action is refused.
MenuNext handleMenuKey(ProgramState& state, platform::Key key);

// What the entry line says after a key: a refusal, or the note of a run that
// went through.
struct EntryLine {
  enum class Kind { Failure, Note };
  Kind kind;
  std::string text;
};

// The line on the entry line (row 22 from column 40, at most 38 characters): a
// failure with the bell, a note in the colour of the menu's texts without it.
// It stays until clearEntryMessage.
void showEntryLine(const EntryLine& line);
void clearEntryMessage();

}  // namespace kolven
