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
// is 0.
bool conditionHeights(const ParameterSet& params, SurfaceGrid& grid);

}  // namespace kolven
