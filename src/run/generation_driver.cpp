#include "run/generation_driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "contour/contour_generator.h"
#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "core/text_line.h"
#include "data/conditioning.h"
#include "data/data_reader.h"
#include "geometry/figure_context.h"
#include "geometry/view_transform.h"
#include "geometry/visibility.h"
#include "geometry/wireframe.h"
#include "output/line_data_file.h"
#include "output/plot_window.h"
#include "output/plotik_parameters.h"
#include "output/screen_sink.h"
#include "platform/commit_queue.h"
#include "platform/files.h"
#include "platform/name_lock.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "run/figure_table.h"
#include "run/screen_overlays.h"

namespace kolven {

namespace {

// What a visibility map was made for: the run's grid seen from the view
// towards (p, q, r) with the height factor h.
struct MapKey {
  float h, p, q, r;
  bool operator==(const MapKey&) const = default;
};

// What the run is making, for the message when memory runs out.
enum class Making { Run, Storage, Overview, Files };

// Everything one run holds; released when the run ends.
struct Run {
  Run(const ParameterSet& settings, LastRun& lastRun, const RunReports& runReports, const RunOutputs& asked)
      : params(settings), last(lastRun), reports(runReports), outputs(asked) {}

  const ParameterSet& params;  // the run's own copy, with its remainders
  LastRun& last;
  const RunReports& reports;
  const RunOutputs& outputs;
  Making making = Making::Run;
  SurfaceGrid grid;
  PlotWindow window;
  FigureView userView;  // the settings' view, the whole page
  // The transform and the projected grid, and the view they were made for.
  ViewTransform transform;
  ProjectedGrid projected;
  std::optional<FigureView> transformFor;
  VisibilityMap visibility;
  std::optional<MapKey> mapKey;  // what the map holds, once made
  TrimRecord trims;              // the trimming done on that map
  CopyMode copyMode = CopyMode::Off;
  LineDataFile file;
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
};

// How often the run looks at the keys while it waits for its files.
constexpr std::chrono::milliseconds kLookAtTheKeys{20};

// Partly hidden segments are trimmed in one step in every run.
constexpr int16_t kTrimSteps = 1;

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
  run.last.figureKind = kind;
  if (run.reports.figureStarts) run.reports.figureStarts(kind);
}

// A file about to be queued for its commit; reported when it is under its name.
void fileMade(Run& run, const std::string& name, int64_t lines) { run.made.push_back({name, lines}); }

// What stopped the commits, at the first file not committed: what the
// making of a file made beside the run threw (memory as the message for that
// file), or that the file could not be written.
RunFailure commitFailure(const Run& run) {
  const std::string& name = run.made.at(run.reported).name;
  if (const std::exception_ptr why = run.commits.failure()) {
    try {
      std::rethrow_exception(why);
    } catch (const RunFailure& stopped) {
      return stopped;
    } catch (const std::bad_alloc&) {
      return failure(Failure::FigureOutOfMemory, {name});
    } catch (...) {
    }
  }
  return failure(Failure::CannotWrite, {name});
}

// Reports the files committed by now; a commit that failed fails the run
// with that file's message, and no file after it takes its name.
void reportCommitted(Run& run, platform::CommitState state) {
  while (run.reported < state.committed && run.reported < run.made.size()) {
    // Counted first: a report that throws (a picture that cannot be written) is not made twice.
    const Run::MadeFile& file = run.made[run.reported++];
    if (run.reports.fileWritten) run.reports.fileWritten(file.name, file.lines);
  }
  if (state.failed) throw commitFailure(run);
}

// Waits for every commit of the run, then reports them as reportCommitted does.
void settleCommits(Run& run) { reportCommitted(run, run.commits.finish()); }

// The run has failed: the files finished before go under their names and
// are told of, nothing more being made for them (no later file). Returns
// the failure of one of them (a picture still being drawn when the run
// failed) when there is one: made before, it is the run's first failure.
std::optional<RunFailure> settleAfterFailure(Run& run) {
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
  if (!state.failed) return std::nullopt;
  return commitFailure(run);
}

// Header lines of a line-data file.
constexpr int64_t kHeaderLines = 3;

// The label gives the spacing as set, before any scaling to the cut-off.
float shownInterval(const ParameterSet& p, int multiple) { return float(double(p.contourSpacing) * multiple); }

// A wireframe's height factor: a multiple of the settings'.
float heightFactor(float userHeight, int multiple) { return float(double(userHeight) * multiple); }

// The transform and projection of the grid for the view, made again only
// when its height factor or direction differs from the last one's.
void see(Run& run, const FigureView& view) {
  const std::optional<FigureView>& last = run.transformFor;
  if (last && last->heightFactor == view.heightFactor && last->azimuthDeg == view.azimuthDeg &&
      last->elevationDeg == view.elevationDeg)
    return;
  computeView(view, run.grid, run.transform, run.projected);
  run.transformFor = view;
}

// The hidden-line map for the view, with the bar on the screen; the map in
// hand when it was made for this view (the half-size figure after the first),
// the bar then full at once.
void prepareMap(Run& run, const FigureView& view) {
  platform::resetScreenWindow();
  const MapKey key{view.heightFactor, run.transform.p, run.transform.q, run.transform.r};
  const Progress progress = mapProgress(run);
  if (run.mapKey == key) {
    progress.started();
    progress.reached(run.grid.pointsX, run.grid.pointsY, run.grid.pointsX, run.grid.pointsY);
    return;
  }
  run.mapKey.reset();
  run.trims.paths.clear();
  computeVisibilityMap(run.grid, run.transform, view.heightFactor, run.visibility, 0, progress);
  run.mapKey = key;
}

// The view of one part of a figure.
FigureView partView(const Run& run, const FigurePlan& figure, const FigurePart& part) {
  FigureView view = run.userView;
  view.place = part.place;
  view.overviewCell = part.overviewCell;
  if (part.drawing == Drawing::Wireframe) view.heightFactor = heightFactor(run.userView.heightFactor, part.multiple);
  if (figure.seen == Seen::FromAboveInRealUnits) {
    view.azimuthDeg = 180;
    view.elevationDeg = 90;
  }
  return view;
}

// Draws one part of a figure into the sinks.
void drawPart(Run& run, const FigurePlan& figure, const FigurePart& part, FigureSinks& sinks) {
  const FigureView view = partView(run, figure, part);
  see(run, view);
  FigureContext context{run.params, run.grid, view, run.transform, run.projected, run.visibility, kTrimSteps, 0.0f};
  if (part.drawing == Drawing::Wireframe) {
    if (hiddenLineOf(run.params) != HiddenLine::Drawn) prepareMap(run, view);
    context.trims = &run.trims;
    context.trim = run.outputs.trim;
    const std::vector<SegmentSink*>& others = run.outputs.figureSinks;
    const bool exactForOthers = context.trim == Trim::File && !others.empty() &&
                                hiddenLineOf(run.params) == HiddenLine::Removed &&
                                std::max(run.grid.pointsX, run.grid.pointsY) < run.outputs.exactForOthersBelow;
    if (exactForOthers) {
      // Two streams of the same figure: the files' trimming for the screen and
      // the file, the outline for the pictures.
      FigureSinks own = sinks.without(others);
      drawWireframe(context, own);
      FigureContext exact = context;
      exact.trim = Trim::Exact;
      exact.trims = nullptr;  // the record holds the files' trimming
      FigureSinks pictures(others);
      drawWireframe(exact, pictures);
    } else {
      drawWireframe(context, sinks);
    }
    // The status line; the text colour stays 0 afterwards.
    platform::writeAt(kStatusRow, kStatusColumn, kEraseColour, std::string(42, ' '));
    return;
  }
  context.contourInterval = contourInterval(run.params, part.multiple);
  context.realUnits = figure.seen == Seen::FromAboveInRealUnits;
  generateContours(context, sinks);
}

// The sinks a figure of the run is drawn into: the screen when asked for,
// the line-data file of a file-making figure, and whatever else was asked.
FigureSinks figureSinks(Run& run, std::optional<ScreenSink>& screen, std::optional<LineDataSink>& file) {
  std::vector<SegmentSink*> sinks;
  if (run.outputs.screen) sinks.push_back(&screen.emplace(run.last.verticalScale));
  if (runModeOf(run.params) != RunMode::Overview && run.outputs.files) sinks.push_back(&file.emplace(run.file));
  for (SegmentSink* more : run.outputs.figureSinks) sinks.push_back(more);
  return FigureSinks(std::move(sinks));
}

void drawOverview(Run& run) {
  const ParameterSet& p = run.params;
  std::optional<ScreenSink> screen;
  std::optional<LineDataSink> none;
  FigureSinks sinks = figureSinks(run, screen, none);
  for (const FigurePlan& cell : kOverviewFigures) {
    const FigurePart& part = cell.parts[0];
    const TextPlace label = overviewLabelPlace(part.overviewCell, run.copyMode == CopyMode::On);
    TextLine text;
    if (part.drawing == Drawing::Wireframe)
      text.text("X").spaced(heightFactor(run.userView.heightFactor, part.multiple));
    else
      text.text(dbTransformOf(p) == DbTransform::Linear ? "interval" : "interval(DB)")
          .spaced(shownInterval(p, part.multiple));
    platform::writeAt(label.row, label.column, kTextColour, text.view());
    drawPart(run, cell, part, sinks);
  }
}

// The files the run's sinks make of the figure beside the run, each queued
// to take its name in its turn.
void queueFigureFiles(Run& run, const std::string& fileName) {
  if (!run.reports.figureEnds) return;
  for (FigureFile& file : run.reports.figureEnds(fileName)) {
    fileMade(run, file.name, kNoLines);
    run.commits.handMaking(std::move(file.made));
  }
}

// Clears the screen and closes the figure's line-data file.
void closeFigureFile(Run& run) {
  platform::clearScreen();
  fileMade(run, run.file.name(), run.file.lineCount() + kHeaderLines);
  run.file.closeInto(run.commits);
  queueFigureFiles(run, run.file.name());
}

// A figure for the run's other sinks only, with no file of its own; it ends
// under the name its line-data file would have.
void drawFigureWithoutFiles(Run& run, const FigurePlan& figure) {
  std::optional<ScreenSink> screen;
  std::optional<LineDataSink> none;
  FigureSinks sinks = figureSinks(run, screen, none);
  for (int k = 0; k < figure.partCount; ++k) drawPart(run, figure, figure.parts[size_t(k)], sinks);
  platform::clearScreen();
  queueFigureFiles(run, run.params.outputBaseName + std::string(figure.extension));
  reportCommitted(run, run.commits.state());
}

void makeFigure(Run& run, const FigurePlan& figure) {
  const ParameterSet& p = run.params;
  // A picture of a figure before that could not be written stops the run here.
  reportCommitted(run, run.commits.state());
  startFigure(run, figure.kind);
  if (!run.outputs.files) {
    drawFigureWithoutFiles(run, figure);
    return;
  }
  run.file.create(p.outputBaseName, figure.extension);
  if (figure.header == FileHeader::RealRange)
    run.file.writeHeader(realRangeLine(p), p.titleX, p.titleY);
  else
    run.file.writeHeader(plotRangeLine(run.window), "", "");
  std::optional<ScreenSink> screen;
  std::optional<LineDataSink> file;
  FigureSinks sinks = figureSinks(run, screen, file);
  for (int k = 0; k < figure.partCount; ++k) drawPart(run, figure, figure.parts[size_t(k)], sinks);
  closeFigureFile(run);
  if (figure.parameterExtension.empty()) return;
  const std::string parameterName = p.outputBaseName + std::string(figure.parameterExtension);
  fileMade(run, parameterName, kPlotikFileLines);
  writePlotikParameters(parameterName, run.file.name(), run.file.lineCount(), run.window, &run.commits);
  // What is under its name by now is told; the pictures of a figure are
  // drawn beside the next ones and told in their turn, at the latest at the end.
  reportCommitted(run, run.commits.state());
}

bool figureWanted(const Run& run, FigureKind kind) {
  const std::vector<FigureKind>& wanted = run.outputs.figures;
  return wanted.empty() || std::find(wanted.begin(), wanted.end(), kind) != wanted.end();
}

void makeFiles(Run& run) {
  for (const FigurePlan& figure : kFileFigures)
    if (figureWanted(run, figure.kind)) makeFigure(run, figure);
  // The last pictures may still be drawn: each file is told as it takes its
  // name, and F10 is noticed meanwhile.
  while (!run.commits.finishedWithin(kLookAtTheKeys)) {
    reportCommitted(run, run.commits.state());
    platform::checkStop();
  }
  settleCommits(run);
}

// Six figures for the overview, the four files for any other mode.
void drawFigureSequence(Run& run) {
  const bool overview = runModeOf(run.params) == RunMode::Overview;
  run.making = overview ? Making::Overview : Making::Files;
  if (overview)
    drawOverview(run);
  else
    makeFiles(run);
  run.making = Making::Run;
}

// The copy layout: the same run drawn again, taller, from the data in hand.
void drawCopyLayout(Run& run) {
  run.copyMode = CopyMode::On;
  run.last.verticalScale = 1.0f;
  platform::clearScreen();
  showRunTexts(kTextColour);
  drawFigureSequence(run);
}

// What an overview's end shows, before the answer would be read.
void endAt(OverviewEnd end) {
  if (end == OverviewEnd::AtCopyPause)
    showCopyPause();
  else
    showCopyQuestion();
  platform::writeText(kAnswerPrompt);
}

void runFromStart(Run& run) {
  const ParameterSet& p = run.params;
  platform::functionKeyLineOff();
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
  loadSurfaceGrid(p, run.grid);
  run.userView = FigureView{p.heightFactor, p.azimuthDeg, p.elevationDeg};
  checkFigureNumbers(p, run.grid);
  computePlotWindow(p.nx, run.userView, run.window);
  run.userView.page = pageSquare(run.window);
  const int stride = run.grid.stride();
  const size_t cells = size_t(run.grid.pointsX + 1) * size_t(stride);
  run.making = Making::Storage;
  run.projected.stride = stride;
  run.projected.u.assign(cells, 0.0f);
  run.projected.v.assign(cells, 0.0f);
  run.visibility.stride = stride;
  run.visibility.flags.assign(cells, 0);
  run.making = Making::Run;
  see(run, run.userView);
  platform::clearScreen();
  run.copyMode = CopyMode::Off;
  showRunTexts(kRunStatusColour);

  const OverviewEnd end = run.outputs.overviewEnd;
  if (end == OverviewEnd::AtCopyPause && runModeOf(p) == RunMode::Overview) {
    // Straight to the copy layout, in the text colour the question leaves.
    platform::setTextColour(kTextColour);
    drawCopyLayout(run);
    platform::resetScreenWindow();
    platform::setTextColour(kTextColour);
    endAt(end);
    return;
  }
  drawFigureSequence(run);

  if (runModeOf(p) == RunMode::Files) {
    platform::resetScreenWindow();
    platform::clearScreen();
    return;
  }
  for (;;) {
    platform::resetScreenWindow();
    platform::setTextColour(kTextColour);
    if (end != OverviewEnd::Ask) {
      endAt(end);
      return;
    }
    if (endOfRunDialogue(run.copyMode) == CopyMode::Off) {
      run.copyMode = CopyMode::Off;
      platform::clearScreen();
      return;
    }
    drawCopyLayout(run);
  }
}

// The one place where memory running out becomes the run's message: named by
// what was being made.
RunFailure outOfMemory(const Run& run) {
  switch (run.making) {
    case Making::Storage:
      return failure(Failure::NotEnoughMemory);
    case Making::Overview:
      return failure(Failure::OverviewOutOfMemory);
    case Making::Files:
      return failure(Failure::FigureOutOfMemory, {run.file.name()});
    case Making::Run:
      break;
  }
  return failure(Failure::RunOutOfMemory);
}

void runWithOwnStorage(const ParameterSet& params, LastRun& last, const RunReports& reports,
                       const RunOutputs& outputs) {
  Run run(params, last, reports, outputs);
  // However the run ends, the files finished before go under their names
  // first, and a commit that failed is the failure reported. The unfinished
  // file is dropped and the one that had its name stays.
  try {
    runFromStart(run);
  } catch (const platform::StopSignal&) {
    settleCommits(run);
    // F10 ends the program: the figure's file keeps the lines written so far.
    run.file.keepWrittenLines();
    throw;
  } catch (const RunFailure&) {
    if (const std::optional<RunFailure> earlier = settleAfterFailure(run)) throw *earlier;
    throw;
  } catch (const std::bad_alloc&) {
    if (const std::optional<RunFailure> earlier = settleAfterFailure(run)) throw *earlier;
    throw outOfMemory(run);
  }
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
  // The file-making run draws every part at multiple 1; the overview's parts
  // hold the others.
  for (const FigurePlan& cell : kOverviewFigures) {
    const FigurePart& part = cell.parts[0];
    const int m = overview ? part.multiple : 1;
    if (part.drawing == Drawing::Wireframe) {
      const float factor = heightFactor(p.heightFactor, m);
      if (!std::isfinite(factor) || !std::isfinite(scaleHeight(e.highest, factor)) ||
          !std::isfinite(scaleHeight(e.lowest, factor)))
        throw failure(Failure::HeightFactorTooLarge);
    } else if (!std::isfinite(shownInterval(p, m)) || !std::isfinite(contourInterval(p, m))) {
      throw failure(Failure::ContourSpaceTooLarge);
    }
  }
  if (overview) return;
  const RealRange real = realRange(p);
  if (!std::isfinite(real.x0) || !std::isfinite(real.xe)) throw failure(Failure::RealXRangeTooWide);
  if (!std::isfinite(real.y0) || !std::isfinite(real.ye)) throw failure(Failure::RealYRangeTooWide);
}

void startRun(const ParameterSet& settings, LastRun& last, const RunReports& reports, const RunOutputs& outputs) {
  // The run works out its remainders for itself; the settings stay as they are.
  ParameterSet params = settings;
  try {
    if (params.stepX >= 1 && params.stepY >= 1) setRemainders(params);
    runWithOwnStorage(params, last, reports, outputs);
  } catch (const RunFailure&) {
    // A refused or stopped run leaves a clear screen in screen pixels. The
    // run's storage and its open file are gone by now; files already
    // finished stay as they are.
    platform::resetScreenWindow();
    platform::clearScreen();
    throw;
  }
}

}  // namespace kolven
