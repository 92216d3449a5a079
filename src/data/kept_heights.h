#pragma once
#include <cstdint>

#include "core/parameter_set.h"
#include "data/surface_grid.h"
#include "platform/files.h"

namespace kolven {

// How the data file is read: cut into pieces of about pieceBytes, each scanned
// on a thread of its own (threads 0: every core). A test sets tiny pieces so
// that the cuts fall everywhere.
struct ReadPieces {
  int threads = 0;
  int64_t pieceBytes = 128 * 1024;
};

// Reads the nx * ny items of the open file column by column into the kept
// points of the grid (as prepareSurfaceGrid made it). Throws RunFailure for the
// first fault before the last item wanted, as one scan of the whole file meets
// it: the data end early, an item is too long, a byte is no text, a value is
// out of range, a read fails. What follows the last item wanted is not parsed.
void readKeptHeights(const ParameterSet& params, platform::FileReader& file, SurfaceGrid& grid,
                     const ReadPieces& pieces = {});

}  // namespace kolven
