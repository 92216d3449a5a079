#pragma once
#include <optional>
#include <string>

#include "core/parameter_set.h"

namespace kolven {

// Writes the two records under params.parameterFileName. Returns the message of
// a failure (for the entry line), nothing when the file was written.
std::optional<std::string> writeParameterFile(const ParameterSet& params);
// Reads the file named params.parameterFileName into the settings. Returns the
// message of a failure; settings read before it are kept.
std::optional<std::string> readParameterFile(ParameterSet& params);

}  // namespace kolven
