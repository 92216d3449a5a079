#include "app/parameter_set.h"

#include <cmath>

namespace kolven {

void applyRefreshDefaults(ParameterSet& p) {
  if (p.reducedRateY == 0) p.reducedRateY = 1;
  if (p.reducedRateX == 0) p.reducedRateX = 1;
  if (p.outputBaseName.empty() && !p.parameterFileName.empty() && p.parameterFileName[0] != '.') {
    // Up to the first "." keeps any drive and directory in front of the name.
    p.outputBaseName = p.parameterFileName.substr(0, p.parameterFileName.find('.'));
  }
}

std::optional<int16_t> roundToInteger(float value) {
  double whole = std::nearbyint(double(value));
  if (!(whole >= -32768.0 && whole <= 32767.0)) return std::nullopt;  // NaN too
  return int16_t(whole);
}

}  // namespace kolven
