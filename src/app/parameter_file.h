#pragma once
#include "core/parameter_set.h"

namespace kolven {

// Writes the two records under params.parameterFileName. Throws RunFailure
// when a text holds a quote or the file cannot be written.
void writeParameterFile(const ParameterSet& params);
// Reads the file named params.parameterFileName into the settings. Throws
// RunFailure for a missing or damaged file; settings read before it are kept.
void readParameterFile(ParameterSet& params);

}  // namespace kolven
