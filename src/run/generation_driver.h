#pragma once
#include <cstdint>
#include <string>

#include "core/parameter_set.h"
#include "geometry/plot_window.h"
#include "geometry/view_transform.h"

namespace kolven {

// The driver's state that lives as long as the program.
struct DriverState {
  std::string figureKind;  // "D", "C", "DC", "GC"; empty before the first file-making run
  float contourInterval = 0;
  int16_t figureIndex = 0;
  float verticalScale = 0.75f;
  std::string copyMode = "N";
  int16_t trimSteps = 1;
  PlotWindow lastWindow;
  ViewTransform lastView;
};

// Menu item I, after the menu has cleared the screen. Throws RunFailure for a
// run that was refused or stopped, after clearing the screen. The settings are
// as before however it ends.
void startRun(ParameterSet& params, DriverState& driver);

}  // namespace kolven
