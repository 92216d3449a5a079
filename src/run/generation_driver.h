#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/parameter_set.h"
#include "core/progress.h"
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
  float lowestHeight = 0, highestHeight = 0;  // of the last run's grid, as kept
};

// What a run tells whoever started it besides the screen (a batch run): the
// hidden-line maps, each file-making figure as it starts and as its drawing
// ends (its line-data file written, not yet under its name), each file once
// it is under its name, in the order the files are made. The first failure
// stops the run: no file after it takes its name, and its message is the
// run's.
struct RunReports {
  Progress map;
  std::function<void(FigureKind kind)> figureStarts;
  std::function<void(const std::string& fileName)> figureEnds;
  std::function<void(const std::string& fileName, int64_t lines)> fileWritten;  // lines in the whole file
  // Once the run has failed, each file finished before the failure, as it
  // takes its name: told, nothing more made for it.
  std::function<void(const std::string& fileName, int64_t lines)> fileKept;
  // Each figure's files are under their names, and told of, before the next
  // figure starts: what fileWritten makes of them (pictures) then fails the
  // run before any later figure's file is made, every time alike.
  bool settleEachFigure = false;
};

// The spacing of the contour levels, a multiple of the setting. With decibels
// scaled to the cut-off the heights run from -1 to 0, so the spacing in
// decibels becomes a spacing in those units.
float contourInterval(const ParameterSet& p, int multiple);

// Refuses, before any file is made, a run whose figures would hold a number
// single precision cannot: a height scaled beyond it, an interval beyond it,
// or a real coordinate of the top view beyond it.
void checkFigureNumbers(const ParameterSet& p, const SurfaceGrid& grid);

// Menu item I, after the menu has cleared the screen. Throws RunFailure for a
// run that was refused or stopped, after clearing the screen. The settings are
// as before however it ends.
void startRun(ParameterSet& params, DriverState& driver, const RunReports& reports = {});

}  // namespace kolven
