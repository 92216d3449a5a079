#pragma once
#include "core/parameter_set.h"

namespace kolven {

// The real values of the first and the last kept grid column and row.
struct RealRange {
  float x0, xe, y0, ye;
};
RealRange realRange(const ParameterSet& params);

}  // namespace kolven
