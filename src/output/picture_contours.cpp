/*
 * Gives the unit text and the factor per level for the run's height scale.
 */
#include "output/picture_contours.h"

#include <cmath>

#include "core/setting_choices.h"

namespace kolven {

LevelNaming levelNaming(const ParameterSet& params) {
  switch (heightScaleOf(params)) {
    case HeightScale::Decibels:
      return {"dB", 1};
    case HeightScale::DecibelsToCutoff:
      // The sign is dropped: cut-offs of -40 and 40 both give 40.
      return {"dB", std::fabs(double(params.lowerCutoffDb))};
    case HeightScale::ToMaximum:
      return {"\xc3\x97 maximum", 1};
    case HeightScale::AsRead:
      break;
  }
  return {"as read", 1};
}

}  // namespace kolven
