/*
 * Maps the setting texts to the enums that decisions are made on. Comparison is exact, so "n" or
 * an empty text does not count as "N". heightScaleOf() builds on two of the other mappings instead
 * of comparing texts again.
 */
#include "core/setting_choices.h"

namespace kolven {

Normalization normalizationOf(const ParameterSet& p) {
  if (p.normalization == kNo) return Normalization::None;
  if (p.normalization == kToMaximumText) return Normalization::ToMaximum;
  return Normalization::Unknown;
}

DbTransform dbTransformOf(const ParameterSet& p) {
  if (p.dbTransform == kYes) return DbTransform::Decibels;
  if (p.dbTransform == kNo) return DbTransform::Linear;
  return DbTransform::Unknown;
}

RunMode runModeOf(const ParameterSet& p) {
  if (p.runMode == kOverviewText) return RunMode::Overview;
  if (p.runMode == kFilesText) return RunMode::Files;
  // Run mode has no Unknown value: an empty text or "m" also ends up here.
  return RunMode::FilesThenCopyQuestion;
}

HiddenLine hiddenLineOf(const ParameterSet& p) {
  if (p.hiddenLine == kNo) return HiddenLine::Drawn;
  if (p.hiddenLine == kYes) return HiddenLine::Removed;
  return HiddenLine::Unknown;
}

HeightScale heightScaleOf(const ParameterSet& p) {
  const Normalization n = normalizationOf(p);
  const DbTransform db = dbTransformOf(p);
  if (n == Normalization::None && db == DbTransform::Decibels) return HeightScale::Decibels;
  if (n == Normalization::ToMaximum && db == DbTransform::Linear) return HeightScale::ToMaximum;
  if (n == Normalization::ToMaximum && db == DbTransform::Decibels) return HeightScale::DecibelsToCutoff;
  // Reached by "N" with "N" and by every pair with an Unknown in it, such as "MAX" with "y".
  return HeightScale::AsRead;
}

}  // namespace kolven
