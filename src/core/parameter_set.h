#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kolven {

// Every setting of the parameter menu, with its start value.
struct ParameterSet {
  std::string parameterFileName;
  std::string dataFileName;
  std::string outputBaseName;
  int16_t ny = 0;
  int16_t nx = 0;
  int16_t stepY = 0;
  int16_t stepX = 0;
  std::string normalization;  // "N" or "MAX"
  std::string dbTransform;    // "Y" or "N"
  float lowerCutoffDb = 0;
  float heightFactor = 0;
  float azimuthDeg = 0;
  float elevationDeg = 0;
  float contourSpacing = 0;
  std::string runMode;     // "M" or "S"
  std::string hiddenLine;  // "Y" or "N"
  std::string titleY;
  std::string titleX;
  float reducedRateY = 0;
  float reducedRateX = 0;
  float realY0 = 0;
  float realX0 = 0;

  // Worked out by a run when it starts.
  int16_t remainderX = 0;
  int16_t remainderY = 0;
};

// Reduced rates of exactly 0 become 1; an empty base name is taken from the
// parameter file name up to its first "." (the whole name when it has none),
// drive and directory kept. A name that is empty or starts with "." (such as
// "..\RUN1.CFG") leaves the base name empty.
void applyRefreshDefaults(ParameterSet& p);

// The rows and columns the steps leave over at the far edges (steps of 1 or more).
void setRemainders(ParameterSet& p);

// A typed or read number for an integer setting: rounded to nearest, halves to
// even. Nothing when the result does not fit in 16 bits (or for a NaN): the
// menu then refuses the value and keeps the old one.
std::optional<int16_t> roundToInteger(float value);

}  // namespace kolven
