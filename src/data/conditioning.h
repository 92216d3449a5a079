#pragma once
#include "core/parameter_set.h"
#include "data/surface_grid.h"

namespace kolven {

// f = 10^(-|cutoff| / 20): 40 and -40 both give 0.01.
float cutoffFactor(float lowerCutoffDb);

// Largest and smallest kept height, column by column from -1e9 and +1e9; only a
// strictly larger or smaller height replaces them.
void recordExtremes(SurfaceGrid& grid);

// T and B: the recorded maximum and minimum over the spacing, floored.
void recordLevelSteps(SurfaceGrid& grid, float contourSpacing);

// Normalises and converts the heights to decibels as the settings ask and sets
// the recorded extremes and level steps that follow. False when the settings
// leave the heights as read. Throws RunFailure when the maximum to normalise by
// is 0 or a converted height is beyond single precision.
bool conditionHeights(const ParameterSet& params, SurfaceGrid& grid);

// The smallest and largest kept height as they stand.
struct HeightExtent {
  float lowest, highest;
};
HeightExtent heightExtent(const SurfaceGrid& grid);

// A figure's level counter is 16 bits wide.
constexpr double kMaxContourLevels = 32767;

// The level steps every contour figure of the grid walks: 0..top upwards
// (none when top < 0), then -1..-bottom downwards (none when bottom < 1).
struct LevelRuns {
  double top, bottom;
};
LevelRuns levelRuns(const SurfaceGrid& grid);
// How many levels those are.
double contourLevelCount(const SurfaceGrid& grid);

// Throws RunFailure for a grid whose contour figures cannot be made: more
// levels than a figure may have, or heights whose span single precision
// cannot hold.
void checkContourBounds(const SurfaceGrid& grid);

}  // namespace kolven
