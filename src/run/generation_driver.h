#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/figure_sink.h"
#include "core/figure_view.h"
#include "core/parameter_set.h"
#include "core/progress.h"
#include "data/surface_grid.h"
#include "geometry/figure_context.h"
#include "platform/file_writer.h"

namespace kolven {

// What the last run leaves for the next: the kind of the last file-making
// figure begun, and the layout the overview keeps once it has been copied.
struct LastRun {
  FigureKind figureKind = FigureKind::None;
  float verticalScale = 0.75f;  // 1 once the copy layout was drawn
};

// What a run tells whoever started it besides the screen (a batch run): the
// hidden-line maps, each file-making figure as it starts and as its drawing
// ends (its line-data file written, not yet under its name), each file once
// it is under its name, in the order the files are made. The first failure
// stops the run: no file after it takes its name, and its message is the
// run's.
// A file a sink makes of a figure beside the run (a picture): it takes its
// name after the figure's line-data file, in its turn among the run's files.
struct FigureFile {
  std::string name;
  // Waits for it: finished for its commit, or nothing when it could not be written.
  std::function<std::optional<platform::FinishedFile>()> made;
};

// The lines reported for a file that has none (a picture).
constexpr int64_t kNoLines = -1;

struct RunReports {
  Progress map;
  std::function<void(FigureKind kind)> figureStarts;
  // The figure drawn whole, under its line-data file's name: the files made
  // of it beside the run, in the order they take their names.
  std::function<std::vector<FigureFile>(const std::string& fileName)> figureEnds;
  // Each file once under its name, in the order made: lines in the whole
  // file, kNoLines for a picture. A file that cannot be made stops the run
  // in its turn; none after it takes its name.
  std::function<void(const std::string& fileName, int64_t lines)> fileWritten;
  // Once the run has failed, each file finished before the failure, as it
  // takes its name: told, nothing more made for it.
  std::function<void(const std::string& fileName, int64_t lines)> fileKept;
};

// How an overview ends: with the copy question asked (the menu), or with the
// screen as the question shows it, or as the copy layout's pause shows it,
// without waiting for an answer (a picture of the screen).
enum class OverviewEnd { Ask, AtQuestion, AtCopyPause };

// What a run is asked to make besides its files.
struct RunOutputs {
  bool screen = true;                     // the figures drawn on the screen
  std::vector<SegmentSink*> figureSinks;  // given every figure's segments too
  OverviewEnd overviewEnd = OverviewEnd::Ask;
  // The file-making figures to make, in the table's order; empty for all.
  std::vector<FigureKind> figures;
  // False: the figures go to the other sinks only, and no line-data or
  // plotting-parameter file is made (pictures without the files).
  bool files = true;
  Trim trim = Trim::File;  // the wireframes' partly hidden segments (--trim exact)
  // The other sinks (pictures) get the wireframes trimmed exactly, whatever
  // the files get, on grids of fewer points a side than this: a picture's
  // long side in pixels. On a grid as dense as that a cell is no wider than
  // a pixel, and the files' trimming, which stops within a cell of the
  // outline, already reaches it. 0: the other sinks get the files' trimming.
  int exactForOthersBelow = 0;
};

// The spacing of the contour levels, a multiple of the setting. With decibels
// scaled to the cut-off the heights run from -1 to 0, so the spacing in
// decibels becomes a spacing in those units.
float contourInterval(const ParameterSet& p, int multiple);

// Refuses, before any file is made, a run whose figures would hold a number
// single precision cannot: a height scaled beyond it (at each multiple the
// run's wireframes use), an interval beyond it, or a real coordinate of the
// top view beyond it.
void checkFigureNumbers(const ParameterSet& p, const SurfaceGrid& grid);

// Menu item I, after the menu has cleared the screen. Throws RunFailure for a
// run that was refused or stopped, after clearing the screen. The settings
// are only read.
void startRun(const ParameterSet& params, LastRun& last, const RunReports& reports = {},
              const RunOutputs& outputs = {});

}  // namespace kolven
