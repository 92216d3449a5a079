#include "core/parameter_set.h"

#include <cmath>

#include "core/file_names.h"
#include "core/text_case.h"

namespace kolven {

void applyRefreshDefaults(ParameterSet& p) {
  if (p.reducedRateY == 0) p.reducedRateY = 1;
  if (p.reducedRateX == 0) p.reducedRateX = 1;
  // A directory pattern held while the user walks the tree (SUB\*.*) names no
  // file: a base name taken from it would stay and name the output "*".
  const bool wildcard = holdsWildcard(p.parameterFileName);
  if (p.outputBaseName.empty() && !wildcard) p.outputBaseName = baseNameOf(p.parameterFileName);
}

void setRemainders(ParameterSet& p) {
  p.remainderX = int16_t((p.nx - 1) % p.stepX);
  p.remainderY = int16_t((p.ny - 1) % p.stepY);
}

std::optional<int16_t> roundToInteger(float value) {
  double whole = std::nearbyint(double(value));
  if (!(whole >= -32768.0 && whole <= 32767.0)) return std::nullopt;  // NaN too
  return int16_t(whole);
}

}  // namespace kolven
