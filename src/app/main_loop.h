#pragma once
#include "app/program_state.h"

namespace kolven {

// Where the program starts: the menu, or the live view on the parameter file
// named in the settings (read as item 1 reads it) or on the grid named as
// their data file (with the start values and fitted view a batch run gives a
// grid alone). A refusal shows on the menu's entry line.
enum class StartScreen { Menu, ViewOfParameterFile, ViewOfGrid };

// Start-up and the main loop, on the installed machine. Returns when the user
// ends the program with item Q; F10 ends it by StopSignal.
void runProgram(ProgramState& state, StartScreen start = StartScreen::Menu);

}  // namespace kolven
