#include "run/generation_driver.h"

#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "core/text_line.h"
#include "contour/contour_generator.h"
#include "data/conditioning.h"
#include "data/data_reader.h"
#include "geometry/figure_context.h"
#include "geometry/visibility.h"
#include "geometry/wireframe.h"
#include "output/line_data_file.h"
#include "output/plotik_parameters.h"
#include "platform/commit_queue.h"
#include "platform/files.h"
#include "platform/name_lock.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "run/screen_overlays.h"

namespace kolven {

namespace {

// The settings a run changes for single figures; put back however it ends.
class SettingsGuard {
 public:
  explicit SettingsGuard(ParameterSet& params)
      : params_(params), height_(params.heightFactor), azimuth_(params.azimuthDeg), elevation_(params.elevationDeg) {}
  ~SettingsGuard() {
    params_.heightFactor = height_;
    params_.azimuthDeg = azimuth_;
    params_.elevationDeg = elevation_;
  }
  SettingsGuard(const SettingsGuard&) = delete;
  SettingsGuard& operator=(const SettingsGuard&) = delete;

 private:
  ParameterSet& params_;
  float height_, azimuth_, elevation_;
};

// What a visibility map was made for: the run's grid seen from the view
// towards (p, q, r) with the height factor h.
struct MapKey {
  float h, p, q, r;
  bool operator==(const MapKey&) const = default;
};

// Everything one run holds; released when the run ends.
struct Run {
  ParameterSet& params;
  DriverState& driver;
  const RunReports& reports;
  SurfaceGrid grid;
  ProjectedGrid projected;
  VisibilityMap visibility;
  LineDataFile file;
  std::optional<MapKey> mapKey;  // what the map holds, once made
  TrimRecord trims;              // the trimming done on that map
  // Held until every file of the run is under its name: no other run makes
  // files of the same base name meanwhile.
  platform::NameLock lock;
  // The run's files go under their names in the background, in the order
  // made; each is reported once it is there.
  platform::CommitQueue commits;
  struct MadeFile {
    std::string name;
    int64_t lines;
  };
  std::vector<MadeFile> made;
  size_t reported = 0;

  PlotWindow& window() { return driver.lastWindow; }
  ViewTransform& view() { return driver.lastView; }

  FigureContext figure(bool writing) {
    return FigureContext{params,
                         grid,
                         driver.lastView,
                         projected,
                         driver.lastWindow,
                         visibility,
                         driver.figureKind,
                         runModeOf(params) == RunMode::Overview,
                         driver.trimSteps,
                         driver.contourInterval,
                         writing ? &file : nullptr,
                         0,
                         &trims};
  }
};

void showRunTexts(int stopHintColour) {
  platform::writeAt(kStatusRow, kStatusColumn, std::string(38, ' '));
  platform::writeAt(kStopHintRow, kRunStopHintColumn, stopHintColour, "F10=STOP");
}

// The screen's bar, and the report of whoever started the run.
Progress mapProgress(const Run& run) {
  const Progress& also = run.reports.map;
  return {[&also] {
            ProgressDisplay::show();
            also.started();
          },
          [&also](int i, int j, int pointsX, int pointsY) {
            ProgressDisplay::advance(i, j, pointsX, pointsY);
            also.reached(i, j, pointsX, pointsY);
          }};
}

void startFigure(Run& run, FigureKind kind) {
  run.driver.figureKind = kind;
  if (run.reports.figureStarts) run.reports.figureStarts(kind);
}

// A file about to be queued for its commit; reported when it is under its name.
void fileMade(Run& run, const std::string& name, int64_t lines) { run.made.push_back({name, lines}); }

// Reports the files committed by now; a commit that failed fails the run
// with that file's message, and no file after it takes its name.
void reportCommitted(Run& run, platform::CommitState state) {
  while (run.reported < state.committed && run.reported < run.made.size()) {
    // Counted first: a report that throws (a picture that cannot be written) is not made twice.
    const Run::MadeFile& file = run.made[run.reported++];
    if (run.reports.fileWritten) run.reports.fileWritten(file.name, file.lines);
  }
  if (state.failed) throw failure(Failure::CannotWrite, {run.made.at(run.reported).name});
}

// Waits for every commit of the run, then reports them as reportCommitted does.
void settleCommits(Run& run) { reportCommitted(run, run.commits.finish()); }

// The run has failed: the files finished before go under their names and
// are told of, nothing more being made for them (no picture, no later file);
// the first failure's message stays the run's, whatever fails after it.
void settleAfterFailure(Run& run) {
  const platform::CommitState state = run.commits.finish();
  while (run.reported < state.committed && run.reported < run.made.size()) {
    const Run::MadeFile& file = run.made[run.reported++];
    if (!run.reports.fileKept) continue;
    try {
      run.reports.fileKept(file.name, file.lines);
    } catch (const RunFailure&) {
      // Not told (the output is closed): the first failure is the one shown.
    }
  }
}

// Header lines of a line-data file.
constexpr int64_t kHeaderLines = 3;

void prepareWireframe(Run& run) {
  if (hiddenLineOf(run.params) != HiddenLine::Drawn) {
    platform::resetScreenWindow();
    const ViewTransform& view = run.view();
    const MapKey key{run.params.heightFactor, view.p, view.q, view.r};
    const Progress progress = mapProgress(run);
    if (run.mapKey == key) {
      // The map in hand is this one (the half-size figure after the first):
      // the bar still shows, and is full at once.
      progress.started();
      progress.reached(run.grid.pointsX, run.grid.pointsY, run.grid.pointsX, run.grid.pointsY);
    } else {
      run.mapKey.reset();
      run.trims.paths.clear();
      computeVisibilityMap(run.grid, view, run.params.heightFactor, run.visibility, 0, progress);
      run.mapKey = key;
    }
    selectFigureWindow(run.window());
  } else {
    selectFigureWindow(run.window());
    // The height factor may have changed since the last projection.
    computeView(run.params, run.grid, run.view(), run.projected);
  }
}

// The label gives the spacing as set, before any scaling to the cut-off.
float shownInterval(const ParameterSet& p, int multiple) { return float(double(p.contourSpacing) * multiple); }

// The overview's wireframes at 1, 5 and 10 times the height factor, its
// contour maps at 1, 2 and 4 times the interval.
constexpr int kOverviewHeightMultiples[] = {1, 5, 10};
constexpr int kOverviewIntervalMultiples[] = {1, 2, 4};

void drawOverviewFigure(Run& run, int index, float userHeight) {
  ParameterSet& p = run.params;
  DriverState& d = run.driver;
  const int labelColumn[] = {5, 27, 49};
  if (index < 3) {
    if (index > 0) p.heightFactor = float(double(userHeight) * kOverviewHeightMultiples[index]);
    platform::writeAt(9, labelColumn[index], kTextColour, TextLine().text("X").spaced(p.heightFactor).view());
    prepareWireframe(run);
    setViewport(overviewViewport(index, d.verticalScale));
    drawWireframe(run.figure(false));
    if (index == 2) p.heightFactor = userHeight;
    return;
  }
  const int m = kOverviewIntervalMultiples[index - 3];
  setViewport(overviewViewport(index, d.verticalScale));
  platform::writeAt(d.copyMode == CopyMode::Off ? 10 : 13, labelColumn[index - 3], kTextColour,
                    TextLine()
                        .text(dbTransformOf(p) == DbTransform::Linear ? "interval" : "interval(DB)")
                        .spaced(shownInterval(p, m))
                        .view());
  d.contourInterval = contourInterval(p, m);
  generateContours(run.figure(false));
}

void drawOverview(Run& run) {
  const float userHeight = run.params.heightFactor;
  for (int index = 0; index <= 5; ++index) drawOverviewFigure(run, index, userHeight);
}

// Clears the screen and closes the figure's line-data file.
void closeFigureFile(Run& run) {
  platform::clearScreen();
  fileMade(run, run.file.name(), run.file.lineCount() + kHeaderLines);
  run.file.closeInto(run.commits);
  if (run.reports.figureEnds) run.reports.figureEnds(run.file.name());
}

// Closes the figure's line-data file and writes its Plotik parameter file.
void finishFigure(Run& run, const char* parameterExtension, FigureKind nextKind) {
  closeFigureFile(run);
  const std::string parameterName = run.params.outputBaseName + parameterExtension;
  fileMade(run, parameterName, kPlotikFileLines);
  writePlotikParameters(parameterName, run.file.name(), run.file.lineCount(), run.window(), &run.commits);
  reportCommitted(run, run.reports.settleEachFigure ? run.commits.finish() : run.commits.state());
  startFigure(run, nextKind);
  setViewport(fileViewport(run.driver.verticalScale));
}

void makeFiles(Run& run) {
  ParameterSet& p = run.params;
  DriverState& d = run.driver;
  const std::string& base = p.outputBaseName;

  startFigure(run, FigureKind::Wireframe);
  run.file.create(base, ".XYA");
  run.file.writeHeader(plotRangeLine(run.window()), "", "");
  prepareWireframe(run);
  setViewport(fileViewport(d.verticalScale));
  drawWireframe(run.figure(true));
  finishFigure(run, ".PKA", FigureKind::Contours);

  run.file.create(base, ".XYC");
  run.file.writeHeader(plotRangeLine(run.window()), "", "");
  d.contourInterval = contourInterval(p, 1);
  generateContours(run.figure(true));
  finishFigure(run, ".PKC", FigureKind::HalfSize);

  run.file.create(base, ".XYB");
  run.file.writeHeader(plotRangeLine(run.window()), "", "");
  prepareWireframe(run);
  setViewport(fileViewport(d.verticalScale));
  drawWireframe(run.figure(true));
  d.contourInterval = contourInterval(p, 1);
  generateContours(run.figure(true));
  finishFigure(run, ".PKB", FigureKind::TopView);

  run.file.create(base, ".XY");
  run.file.writeHeader(realRangeLine(p), p.titleX, p.titleY);
  d.contourInterval = contourInterval(p, 1);
  const float azimuth = p.azimuthDeg, elevation = p.elevationDeg;
  p.azimuthDeg = 180;
  p.elevationDeg = 90;
  computeView(p, run.grid, run.view(), run.projected);
  generateContours(run.figure(true));
  closeFigureFile(run);
  p.azimuthDeg = azimuth;
  p.elevationDeg = elevation;
  settleCommits(run);
}

// Six figures for the overview, the four files for any other mode. Memory the
// figures' work runs out of is named by what was being made; the unfinished
// file is dropped and the one that had its name stays.
void drawFigureSequence(Run& run) {
  const bool overview = runModeOf(run.params) == RunMode::Overview;
  try {
    if (overview)
      drawOverview(run);
    else
      makeFiles(run);
  } catch (const std::bad_alloc&) {
    if (overview) throw failure(Failure::OverviewOutOfMemory);
    throw failure(Failure::FigureOutOfMemory, {run.file.name()});
  }
}

void runFromStart(Run& run) {
  ParameterSet& p = run.params;
  DriverState& d = run.driver;
  platform::functionKeyLineOff();
  d.trimSteps = 1;
  // The remainders divide by the steps; a step below 1 cannot be run.
  if (p.stepX < 1 || p.stepY < 1) throw failure(Failure::StepBelowOne);
  // Without a name of their own the files would be ".XYA", "SUB/.XYA" and the
  // like; a wildcard would become part of their names.
  if (runModeOf(p) != RunMode::Overview) {
    refuseControlCharacters(p.outputBaseName);
    if (!namesOutputFiles(p.outputBaseName)) throw failure(Failure::PkFilesNeedName);
    if (!run.lock.take(platform::hostPathToCreate(p.outputBaseName)))
      throw failure(Failure::BaseNameInUse, {p.outputBaseName});
  }
  setRemainders(p);
  loadSurfaceGrid(p, run.grid);
  checkFigureNumbers(p, run.grid);
  {
    const HeightExtent heights = heightExtent(run.grid);
    d.lowestHeight = heights.lowest;
    d.highestHeight = heights.highest;
  }
  computePlotWindow(p, run.window());
  const int stride = run.grid.stride();
  const size_t cells = size_t(run.grid.pointsX + 1) * size_t(stride);
  try {
    run.projected.stride = stride;
    run.projected.u.assign(cells, 0.0f);
    run.projected.v.assign(cells, 0.0f);
    run.visibility.stride = stride;
    run.visibility.flags.assign(cells, 0);
  } catch (const std::bad_alloc&) {
    throw failure(Failure::NotEnoughMemory);
  }
  computeView(p, run.grid, run.view(), run.projected);
  platform::clearScreen();
  d.copyMode = CopyMode::Off;
  showRunTexts(kRunStatusColour);

  drawFigureSequence(run);

  if (runModeOf(p) == RunMode::Files) {
    platform::resetScreenWindow();
    platform::clearScreen();
    return;
  }
  for (;;) {
    platform::resetScreenWindow();
    platform::setTextColour(kTextColour);
    if (endOfRunDialogue(d.copyMode) == CopyMode::Off) {
      d.copyMode = CopyMode::Off;
      platform::clearScreen();
      return;
    }
    // The copy layout: the same run drawn again, taller, from the data in hand.
    d.copyMode = CopyMode::On;
    d.verticalScale = 1.0f;
    platform::clearScreen();
    showRunTexts(kTextColour);
    drawFigureSequence(run);
  }
}

void runWithOwnStorage(ParameterSet& params, DriverState& driver, const RunReports& reports) {
  Run run{params, driver, reports, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0};
  // However the run ends, the files finished before go under their names
  // first, and a commit that failed is the failure reported.
  try {
    runFromStart(run);
  } catch (const platform::StopSignal&) {
    settleCommits(run);
    // F10 ends the program: the figure's file keeps the lines written so far.
    run.file.keepWrittenLines();
    throw;
  } catch (const RunFailure&) {
    settleAfterFailure(run);
    throw;
  } catch (const std::bad_alloc&) {
    settleAfterFailure(run);
    throw;
  }
}

// A refused or stopped run leaves a clear screen in screen pixels. The run's
// storage and its open file are gone by now; files already finished stay as
// they are.
void leaveFailedRun() {
  platform::resetScreenWindow();
  platform::clearScreen();
}

}  // namespace


float contourInterval(const ParameterSet& p, int multiple) {
  if (heightScaleOf(p) == HeightScale::DecibelsToCutoff)
    return float(std::fabs(double(p.contourSpacing) / p.lowerCutoffDb) * multiple);
  return shownInterval(p, multiple);
}

void checkFigureNumbers(const ParameterSet& p, const SurfaceGrid& grid) {
  const bool overview = runModeOf(p) == RunMode::Overview;
  const HeightExtent e = heightExtent(grid);
  for (int m : kOverviewHeightMultiples) {
    const float factor = float(double(p.heightFactor) * m);
    if (!std::isfinite(factor) || !std::isfinite(scaleHeight(e.highest, factor)) ||
        !std::isfinite(scaleHeight(e.lowest, factor)))
      throw failure(Failure::HeightFactorTooLarge);
    if (!overview) break;
  }
  for (int m : kOverviewIntervalMultiples) {
    if (!std::isfinite(shownInterval(p, m)) || !std::isfinite(contourInterval(p, m)))
      throw failure(Failure::ContourSpaceTooLarge);
    if (!overview) break;
  }
  if (overview) return;
  const RealRange real = realRange(p);
  if (!std::isfinite(real.x0) || !std::isfinite(real.xe)) throw failure(Failure::RealXRangeTooWide);
  if (!std::isfinite(real.y0) || !std::isfinite(real.ye)) throw failure(Failure::RealYRangeTooWide);
}

void startRun(ParameterSet& params, DriverState& driver, const RunReports& reports) {
  SettingsGuard guard(params);
  try {
    runWithOwnStorage(params, driver, reports);
  } catch (const RunFailure&) {
    leaveFailedRun();
    throw;
  } catch (const std::bad_alloc&) {
    leaveFailedRun();
    throw failure(Failure::RunOutOfMemory);
  }
}

}  // namespace kolven
