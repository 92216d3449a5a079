#pragma once

// What the process sets up before anything else runs.
namespace kolven::platform {

// The signals as file_writer.h's takeOverSignals() takes them, and few malloc
// arenas: each thread that allocates would otherwise reserve an arena of its
// own, tens of megabytes of address space apiece, and a run's outcome under an
// address-space limit would depend on how many threads happened to allocate
// at once. Called once, first in main.
void prepareProcess();

}  // namespace kolven::platform
