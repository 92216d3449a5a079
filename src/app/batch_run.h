#pragma once
#include "app/command_line.h"
#include "platform/machine.h"

namespace kolven {

// The runs of --batch, one parameter file after the other, on the machine
// (headless, with no keys). Prints one line per file made on standard output
// and each refusal on standard error. Returns the exit status: 0 when every
// run went through, 1 when one was refused, 2 when the output directory
// cannot be had.
int runBatch(const CommandLine& options, platform::Machine& machine);

}  // namespace kolven
