#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/batch_report.h"
#include "app/command_line.h"
#include "platform/machine.h"

namespace kolven {

// The picture formats the command line asks for, in the order SVG, PDF, PNG.
std::vector<PictureFormat> pictureFormats(const CommandLine& options);
// How they are written: --dpi, --png-size and the clock's day.
PictureOptions pictureOptions(const CommandLine& options);

// A parameter file's name with its last part spelt as the directory holds
// it, as item 0's file chooser gives it (the host path keeps a part it finds
// no entry for as typed).
std::string nameOnDisk(const std::string& typed);

// Whether a name given on the command line is a grid rather than a
// parameter file, as --batch tells them apart.
bool isGridInput(const std::string& name);

// The runs of --batch, one parameter file after the other, on the machine
// (headless, with no keys). Prints one line per file made on standard output
// and each refusal on standard error. Returns the exit status: 0 when every
// run went through, 1 when one was refused, 2 when the output directory
// cannot be had.
// collect, when given, is handed every file made as it is reported.
int runBatch(const CommandLine& options, platform::Machine& machine,
             const std::function<void(const MadeFile&)>& collect = {});

}  // namespace kolven
