#include "core/real_range.h"

namespace kolven {

RealRange realRange(const ParameterSet& params) {
  // The last grid position reached by stepping, as a whole number, then scaled.
  float lastX = float(params.nx - params.remainderX - 1);
  float lastY = float(params.ny - params.remainderY - 1);
  return {params.realX0, float(double(lastX) * params.reducedRateX + params.realX0), params.realY0,
          float(double(lastY) * params.reducedRateY + params.realY0)};
}

}  // namespace kolven
