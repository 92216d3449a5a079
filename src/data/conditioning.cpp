#include "data/conditioning.h"

#include <cmath>

#include "core/failure_messages.h"
#include "core/setting_choices.h"

namespace kolven {
namespace {

double log10Of(double v) { return std::log(v) / std::log(10.0); }

template <typename F>
void forEachHeight(SurfaceGrid& grid, F f) {
  for (int i = 1; i <= grid.pointsX; ++i)
    for (int j = 1; j <= grid.pointsY; ++j) f(grid.z(i, j));
}

// A hole (NaN) stays one; every other height must be finite.
bool allFinite(const SurfaceGrid& grid) {
  for (int i = 1; i <= grid.pointsX; ++i)
    for (int j = 1; j <= grid.pointsY; ++j)
      if (!std::isfinite(grid.z(i, j)) && !(grid.hasHoles && std::isnan(grid.z(i, j)))) return false;
  return std::isfinite(grid.recordedMax) && std::isfinite(grid.recordedMin);
}

// A height single precision cannot hold must never reach a figure or a file.
void requireFinite(const SurfaceGrid& grid, Failure cause) {
  if (!allFinite(grid)) throw failure(cause);
}

void divideByMaximum(SurfaceGrid& grid) {
  const double m = grid.recordedMax;
  if (m == 0) throw failure(Failure::MaximumZero);
  forEachHeight(grid, [m](float& z) { z = float(double(z) / m); });
  // A maximum near 0 beside heights far from it overflows the quotient.
  requireFinite(grid, Failure::MaximumTooSmall);
  recordExtremes(grid);
}

}  // namespace

float cutoffFactor(float lowerCutoffDb) { return float(std::pow(10.0, -std::fabs(double(lowerCutoffDb)) / 20.0)); }

void recordExtremes(SurfaceGrid& grid) {
  // The scan's start values, -1E9 and 1E9, stand unless a height passes them.
  const HeightExtent e = heightExtent(grid);
  grid.recordedMax = e.highest > -1e9f ? e.highest : -1e9f;
  grid.recordedMin = e.lowest < 1e9f ? e.lowest : 1e9f;
}

void recordLevelSteps(SurfaceGrid& grid, float contourSpacing) {
  grid.highestLevelStep = float(std::floor(double(grid.recordedMax) / contourSpacing));
  grid.lowestLevelStep = float(std::floor(double(grid.recordedMin) / contourSpacing));
}

bool conditionHeights(const ParameterSet& params, SurfaceGrid& grid) {
  const float f = cutoffFactor(params.lowerCutoffDb);
  switch (heightScaleOf(params)) {
    case HeightScale::Decibels: {
      auto toDb = [f](float v) { return float(20.0 * log10Of(std::fmax(v, f))); };
      // fmax would turn a hole into the cut-off.
      forEachHeight(grid, [&](float& z) { z = std::isnan(z) ? z : toDb(z); });
      grid.recordedMax = toDb(grid.recordedMax);
      grid.recordedMin = toDb(grid.recordedMin);
      // Beyond about 903 dB the cut-off's factor is 0, and the logarithm of a
      // height at or below it is minus infinity.
      requireFinite(grid, Failure::CutoffFactorZero);
      recordLevelSteps(grid, params.contourSpacing);
      return true;
    }
    case HeightScale::ToMaximum:
      divideByMaximum(grid);
      recordLevelSteps(grid, params.contourSpacing);
      return true;
    case HeightScale::DecibelsToCutoff: {
      divideByMaximum(grid);
      const double cutoff = std::fabs(double(params.lowerCutoffDb));
      forEachHeight(grid, [&](float& z) { z = z < f ? -1.0f : float(20.0 * log10Of(z) / cutoff); });
      grid.recordedMax = 0;
      grid.recordedMin = float(20.0 * log10Of(std::fmax(grid.recordedMin, f)));
      requireFinite(grid, Failure::CutoffFactorZero);
      recordLevelSteps(grid, params.contourSpacing);
      grid.highestLevelStep = 0;
      return true;
    }
    case HeightScale::AsRead:
      break;
  }
  return false;
}

HeightExtent heightExtent(const SurfaceGrid& grid) {
  // Written as comparisons the loop runs on the vector units; a NaN height is
  // passed over, as fmin and fmax do.
  float lowest = INFINITY, highest = -INFINITY;
  for (int i = 1; i <= grid.pointsX; ++i) {
    const float* column = &grid.heights[size_t(i) * size_t(grid.stride()) + 1];
    for (int j = 0; j < grid.pointsY; ++j) {
      const float z = column[j];
      lowest = z < lowest ? z : lowest;
      highest = z > highest ? z : highest;
    }
  }
  if (lowest > highest) return {NAN, NAN};  // no height but NaN
  return {lowest, highest};
}

LevelRuns levelRuns(const SurfaceGrid& grid) {
  return {double(grid.highestLevelStep), -double(grid.lowestLevelStep) - 1};
}

double contourLevelCount(const SurfaceGrid& grid) {
  const LevelRuns runs = levelRuns(grid);
  return (runs.top >= 0 ? runs.top + 1 : 0) + (runs.bottom >= 1 ? runs.bottom : 0);
}

void checkContourBounds(const SurfaceGrid& grid) {
  if (!(contourLevelCount(grid) <= kMaxContourLevels)) throw failure(Failure::TooManyContourLevels);
  // A level lies between the heights of the cell it crosses, so the difference
  // of a corner and a level is at most the whole span.
  const HeightExtent e = heightExtent(grid);
  if (!std::isfinite(float(double(e.highest) - e.lowest))) throw failure(Failure::HeightsSpanTooWide);
}

}  // namespace kolven
