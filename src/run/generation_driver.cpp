#include "run/generation_driver.h"

namespace kolven {

// Placeholder until the figure sequence is in: the menu shows the message.
std::optional<std::string> startRun(ParameterSet&, DriverState&) { return std::string("RUNS ARE NOT BUILT YET"); }

}  // namespace kolven
