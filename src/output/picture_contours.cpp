#include "output/picture_contours.h"

#include <algorithm>

#include <cmath>

#include "core/setting_choices.h"

namespace kolven {

std::vector<float> runLevels(double interval, double top, double bottom) {
  std::vector<float> levels;
  for (double k = std::max(bottom, 0.0); k >= 1; --k) levels.push_back(float(k * -interval));
  for (double k = 0; k <= top; ++k) levels.push_back(float(k * interval));
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

LevelNaming levelNaming(const ParameterSet& params) {
  switch (heightScaleOf(params)) {
    case HeightScale::Decibels:
      return {"dB", 1};
    case HeightScale::DecibelsToCutoff:
      return {"dB", std::fabs(double(params.lowerCutoffDb))};
    case HeightScale::ToMaximum:
      return {"\xc3\x97 maximum", 1};
    case HeightScale::AsRead:
      break;
  }
  return {"as read", 1};
}

}  // namespace kolven
