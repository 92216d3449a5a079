#pragma once
#include "app/program_state.h"

namespace kolven {

// Start-up and the main loop, on the installed machine. Returns when the user
// ends the program with item Q; F10 ends it by StopSignal.
void runProgram(ProgramState& state);

}  // namespace kolven
