/*
 * Turns run settings into a filled and conditioned grid. Both loading functions refuse unusable
 * settings first, then size the tables, read the kept points and derive the extremes and level
 * steps. They differ in the source of the heights: a named file, read as text or through a grid
 * source according to its extension, or a source the caller already has open. A failure is thrown
 * and can leave the grid sized or filled but not conditioned.
 */
#include "data/data_reader.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "core/text_case.h"
#include "core/text_line.h"
#include "data/conditioning.h"
#include "data/grid_file.h"
#include "data/kept_heights.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace kolven {
namespace {

// Refuses the settings a run cannot work with before anything is read or drawn.
void checkSettings(const ParameterSet& p) {
  if (p.nx < 1 || p.ny < 1) throw failure(Failure::DataNumberBelowOne);
  // The kept counts are found by dividing by these steps, so this check must come before
  // prepareSurfaceGrid.
  if (p.stepX < 1 || p.stepY < 1) throw failure(Failure::StepBelowOne);
  if (p.contourSpacing == 0) throw failure(Failure::ContourSpaceZero);
  // Only this scale divides by the cut-off; for the others 0 is usable and gives a factor of 1.
  if (heightScaleOf(p) == HeightScale::DecibelsToCutoff && p.lowerCutoffDb == 0)
    throw failure(Failure::LowerCutoffZero);
}

}  // namespace

void prepareSurfaceGrid(const ParameterSet& p, SurfaceGrid& grid) {
  // Counts the first point and each step-th one after it: nx 10 with step 3 gives 9 / 3 + 1 = 4,
  // for columns 1, 4, 7 and 10.
  const int16_t nxKept = int16_t((p.nx - 1) / p.stepX + 1);
  const int16_t nyKept = int16_t((p.ny - 1) / p.stepY + 1);
  // Points are indexed from 1, so the unused row and column 0 need room too.
  const size_t cells = size_t(nxKept + 1) * size_t(nyKept + 1);
  if (cells > kMaxRunTableBytes / kRunTableBytesPerCell) throw failure(Failure::DataGridTooLarge);
  try {
    grid = SurfaceGrid{};
    grid.pointsX = nxKept;
    grid.pointsY = nyKept;
    grid.heights.assign(cells, 0.0f);
    grid.gridX.assign(size_t(nxKept) + 1, 0.0f);
    grid.gridY.assign(size_t(nyKept) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    // Releases the tables that were allocated before memory ran out.
    grid = SurfaceGrid{};
    throw failure(Failure::DataGridTooLarge);
  }
  // Positions count the file's columns, not the kept ones: step 3 gives 0, 3, 6. The largest is at
  // most nx - 1, so it fits 16 bits.
  for (int i = 1; i <= nxKept; ++i) grid.gridX[i] = float(int16_t((i - 1) * p.stepX));
  for (int j = 1; j <= nyKept; ++j) grid.gridY[j] = float(int16_t((j - 1) * p.stepY));
}

namespace {

void writeLevelSteps(const SurfaceGrid& grid) {
  TextLine line;
  line.spaced(grid.highestLevelStep).zone().spaced(grid.lowestLevelStep);
  platform::writeLine(line.view());
}

}  // namespace

namespace {

void showReading(const ParameterSet& params) {
  platform::locate(kStatusRow, kStatusColumn);
  platform::setTextColour(kRunStatusColour);
  platform::writeLine("=== READING " + params.dataFileName + " ===");
}

// A grid file gives its values from its first corner: the sizes may keep
// less of it, never more.
void readGridSource(const ParameterSet& params, GridSource& source, SurfaceGrid& grid) {
  const GridShape& shape = source.shape();
  if (params.nx > shape.columns || params.ny > shape.rows)
    throw failure(Failure::GridSmallerThanSizes, {std::to_string(shape.columns), std::to_string(shape.rows)});
  source.readKept(KeptPart{params.nx, params.ny, params.stepX, params.stepY}, grid);
  // The highest height is NaN only when every kept point is a hole; without holes the scan is
  // skipped.
  if (grid.hasHoles && std::isnan(heightExtent(grid).highest))
    throw failure(Failure::GridHasNoValue, {params.dataFileName});
}

// What every grid goes through once its heights are in.
void conditionGrid(const ParameterSet& params, SurfaceGrid& grid) {
  // The order matters: level steps are the extremes over the spacing (25 over 10 gives 2, -5 gives
  // -1), and conditioning may divide by the recorded maximum. A second line is written only when
  // conditioning changed the heights, and the bounds are checked on the final steps.
  recordExtremes(grid);
  recordLevelSteps(grid, params.contourSpacing);
  writeLevelSteps(grid);
  if (conditionHeights(params, grid)) writeLevelSteps(grid);
  checkContourBounds(grid);
}

}  // namespace

void loadSurfaceGrid(const ParameterSet& params, SurfaceGrid& grid) {
  checkSettings(params);
  prepareSurfaceGrid(params, grid);

  if (trimTrailingBlanks(params.dataFileName).empty()) throw failure(Failure::NoDataFileName);
  refuseControlCharacters(params.dataFileName);
  if (gridFormatOf(params.dataFileName) != GridFormat::Text) {
    // Opened before the status line is shown, so a file that cannot be opened never reports as
    // being read.
    const std::unique_ptr<GridSource> source = openGridSource(params.dataFileName);
    showReading(params);
    readGridSource(params, *source, grid);
  } else {
    platform::FileReader file;
    if (!file.open(params.dataFileName)) throw failure(Failure::NoFile, {params.dataFileName});
    showReading(params);
    readKeptHeights(params, file, grid);
  }
  conditionGrid(params, grid);
}

// Shows no reading status and checks no name; the data file name serves only in a failure message
// here.
void loadSurfaceGrid(const ParameterSet& params, GridSource& source, SurfaceGrid& grid) {
  checkSettings(params);
  prepareSurfaceGrid(params, grid);
  readGridSource(params, source, grid);
  conditionGrid(params, grid);
}

}  // namespace kolven
