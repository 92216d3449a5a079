#pragma once
#include <string_view>

#include "core/parameter_set.h"
#include "platform/files.h"

namespace kolven {

// Writes the two records under params.parameterFileName. Throws RunFailure
// when a text holds a quote or the file cannot be written.
void writeParameterFile(const ParameterSet& params);
// Reads the file named params.parameterFileName into the settings. Throws
// RunFailure for a missing or damaged file; settings read before it are kept.
void readParameterFile(ParameterSet& params);
// Reads the records from the first bytes of a parameter file (or a stream) as
// readParameterFile does; name is the one its messages give.
void readParameterRecords(const platform::FileStart& start, std::string_view name, ParameterSet& params);
// Two records of a few names, letters and numbers fit in far less; a longer
// file is read no further, so a device or an endless file cannot fill memory.
inline constexpr size_t kMaxParameterFileBytes = 64 * 1024;

}  // namespace kolven
