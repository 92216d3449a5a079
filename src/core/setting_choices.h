#pragma once
#include <string_view>

#include "core/parameter_set.h"

namespace kolven {

// The choice settings stay texts in ParameterSet, exactly as typed at the menu
// or read from a parameter file, so that a file writes back the bytes it was
// read with. The program decides on them only through the types below. A text
// the menu would not take (only a parameter file can hold one) has a value of
// its own, and each decision says what it does with it.

inline constexpr std::string_view kNo = "N";
inline constexpr std::string_view kYes = "Y";
inline constexpr std::string_view kToMaximumText = "MAX";
inline constexpr std::string_view kOverviewText = "M";
inline constexpr std::string_view kFilesText = "S";

// normalization: "N" or "MAX".
enum class Normalization { None, ToMaximum, Unknown };
// dbTransform: "Y" or "N".
enum class DbTransform { Decibels, Linear, Unknown };
// runMode: "M" the six-figure overview; "S" the files; any other text the files,
// then the copy question as after an overview.
enum class RunMode { Overview, Files, FilesThenCopyQuestion };
// hiddenLine: "N" every line drawn, "Y" hidden lines removed; any other text
// computes the hidden-line map and draws no wireframe.
enum class HiddenLine { Drawn, Removed, Unknown };

Normalization normalizationOf(const ParameterSet& p);
DbTransform dbTransformOf(const ParameterSet& p);
RunMode runModeOf(const ParameterSet& p);
HiddenLine hiddenLineOf(const ParameterSet& p);

// What normalization and dbTransform do to the heights together. Any pair with
// a text of its own leaves them as read.
enum class HeightScale {
  AsRead,
  Decibels,          // "N" with "Y": 20 log10 of the heights, floored at the cut-off
  ToMaximum,         // "MAX" with "N": divided by the largest height
  DecibelsToCutoff,  // "MAX" with "Y": decibels of the divided heights over |cut-off|, -1 to 0
};
HeightScale heightScaleOf(const ParameterSet& p);

}  // namespace kolven
