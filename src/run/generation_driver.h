#pragma once
#include <cstdint>
#include <string>

#include "core/parameter_set.h"
#include "geometry/figure_context.h"
#include "geometry/plot_window.h"
#include "geometry/view_transform.h"
#include "run/screen_overlays.h"

namespace kolven {

// The driver's state that lives as long as the program.
struct DriverState {
  FigureKind figureKind = FigureKind::None;
  float contourInterval = 0;
  float verticalScale = 0.75f;
  CopyMode copyMode = CopyMode::Off;
  int16_t trimSteps = 1;
  PlotWindow lastWindow;
  ViewTransform lastView;
};

// Menu item I, after the menu has cleared the screen. Throws RunFailure for a
// run that was refused or stopped, after clearing the screen. The settings are
// as before however it ends.
void startRun(ParameterSet& params, DriverState& driver);

}  // namespace kolven
