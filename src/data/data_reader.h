#pragma once
#include <cstddef>

#include "core/parameter_set.h"
#include "data/grid_file.h"
#include "data/surface_grid.h"

namespace kolven {

// A run keeps tables of (Nx + 1) x (Ny + 1) cells (heights, the two projected
// coordinates, the visibility flags, the trimming kept for the half-size
// wireframe: two bytes, and the scaled heights while the map is made); grids
// whose tables would take more than this are refused before anything is
// allocated.
constexpr size_t kRunTableBytesPerCell = 4 * sizeof(float) + sizeof(int16_t) + 2;
constexpr size_t kMaxRunTableBytes = size_t(1) << 30;

// The grid a run fills for the settings' counts and steps: the kept points,
// their grid positions, heights 0. Throws RunFailure when the run's tables
// would be too large.
void prepareSurfaceGrid(const ParameterSet& params, SurfaceGrid& grid);

// Reads the data file into the grid, keeps every step-th column and row, records
// the extremes and level steps, conditions the heights, and writes the status
// line and the level-step lines on the screen. The file is read in pieces on
// every core, in bounded memory, never whole. Throws RunFailure for a file that cannot be read (only a regular
// file is), ends early, holds an item too long to be a number or a byte no
// text file holds before its last value, and for
// settings the run cannot divide by.
void loadSurfaceGrid(const ParameterSet& params, SurfaceGrid& grid);

// The same from a grid already open (one held in memory), read as a grid
// file is: the settings' sizes may keep less of it, never more.
void loadSurfaceGrid(const ParameterSet& params, GridSource& source, SurfaceGrid& grid);

}  // namespace kolven
