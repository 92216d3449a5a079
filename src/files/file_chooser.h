#pragma once
#include <cstdint>
#include <string>

#include "core/parameter_set.h"

namespace kolven {

// Kept for the life of the program.
struct ChooserState {
  std::string chooserPrefix;
  std::string chooserSeparator;  // 0 or 1 character
  int16_t dataPick = 0;
  int16_t parameterPick = 0;
};

// The file chooser of menu item 0 (parameter file) or 2 (data file).
void chooseFile(int item, ParameterSet& params, ChooserState& chooser);

}  // namespace kolven
