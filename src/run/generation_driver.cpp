#include "run/generation_driver.h"

#include <cmath>
#include <new>

#include "core/failure_messages.h"
#include "core/text_case.h"
#include "core/text_line.h"
#include "contour/contour_generator.h"
#include "data/data_reader.h"
#include "geometry/figure_context.h"
#include "geometry/visibility.h"
#include "geometry/wireframe.h"
#include "output/line_data_file.h"
#include "output/plotik_parameters.h"
#include "platform/platform.h"
#include "run/screen_overlays.h"

namespace kolven {

namespace {

int nearest(double t) { return int(std::nearbyint(t)); }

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

// Everything one run holds; released when the run ends.
struct Run {
  ParameterSet& params;
  DriverState& driver;
  SurfaceGrid grid;
  ProjectedGrid projected;
  VisibilityMap visibility;
  LineDataFile file;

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
                         params.runMode == "M",
                         driver.trimSteps,
                         driver.contourInterval,
                         writing ? &file : nullptr};
  }
};

void showRunTexts(int stopHintColour) {
  platform::writeAt(1, 30, std::string(38, ' '));
  platform::writeAt(22, 4, stopHintColour, "F10=STOP");
}

void setOverviewViewport(int index, float verticalScale) {
  const int left[] = {19, 192, 365};
  const int column = index % 3;
  const double s = verticalScale;
  if (index < 3)
    platform::setViewport(left[column], 0, left[column] + 170, nearest(s * 172));
  else
    platform::setViewport(left[column], nearest(s * 203), left[column] + 170, nearest(s * 375));
}

void setFileViewport(float verticalScale) { platform::setViewport(22, 0, 421, nearest(double(verticalScale) * 399)); }

void prepareWireframe(Run& run) {
  if (run.params.hiddenLine != "N") {
    platform::resetScreenWindow();
    computeVisibilityMap(run.grid, run.view(), run.params.heightFactor, run.visibility, 0, ProgressDisplay::report());
    selectFigureWindow(run.window());
  } else {
    selectFigureWindow(run.window());
    // The height factor may have changed since the last projection.
    computeView(run.params, run.grid, run.view(), run.projected);
  }
}

bool decibelsToCutoff(const ParameterSet& p) { return p.dbTransform == "Y" && p.normalization == "MAX"; }

// With decibels scaled to the cut-off the heights run from -1 to 0, so the
// spacing in decibels becomes a spacing in those units.
float fileContourInterval(const ParameterSet& p) {
  if (decibelsToCutoff(p)) return float(std::fabs(double(p.contourSpacing) / p.lowerCutoffDb));
  return p.contourSpacing;
}

void drawOverviewFigure(Run& run, int index, float userHeight) {
  ParameterSet& p = run.params;
  DriverState& d = run.driver;
  const int labelColumn[] = {5, 27, 49};
  const int multiple[] = {1, 5, 10};
  if (index < 3) {
    if (index > 0) p.heightFactor = float(double(userHeight) * multiple[index]);
    platform::writeAt(9, labelColumn[index], 7, TextLine().text("X").spaced(p.heightFactor).view());
    prepareWireframe(run);
    setOverviewViewport(index, d.verticalScale);
    drawWireframe(run.figure(false));
    if (index == 2) p.heightFactor = userHeight;
    return;
  }
  const int m = 1 << (index - 3);  // 1, 2, 4
  setOverviewViewport(index, d.verticalScale);
  d.contourInterval = float(double(p.contourSpacing) * m);
  platform::writeAt(d.copyMode == "N" ? 10 : 13, labelColumn[index - 3], 7,
                    TextLine().text(p.dbTransform == "N" ? "interval" : "interval(DB)").spaced(d.contourInterval).view());
  if (decibelsToCutoff(p))
    d.contourInterval = float(std::fabs(double(p.contourSpacing) / p.lowerCutoffDb) * m);
  generateContours(run.figure(false));
}

void drawOverview(Run& run) {
  const float userHeight = run.params.heightFactor;
  for (int index = 0; index <= 5; ++index) {
    run.driver.figureIndex = int16_t(index);
    drawOverviewFigure(run, index, userHeight);
  }
  run.driver.figureIndex = 6;
}

// Closes the figure's line-data file and writes its Plotik parameter file.
void finishFigure(Run& run, const char* parameterExtension, const char* nextKind) {
  platform::clearScreen();
  run.file.close();
  writePlotikParameters(run.params.outputBaseName + parameterExtension, run.file.name(), run.file.lineCount(),
                        run.window());
  run.driver.figureKind = nextKind;
  setFileViewport(run.driver.verticalScale);
}

void makeFiles(Run& run) {
  ParameterSet& p = run.params;
  DriverState& d = run.driver;
  const std::string& base = p.outputBaseName;

  d.figureKind = "D";
  run.file.create(base, ".XYA");
  run.file.writeHeader(plotRangeLine(run.window()), "", "");
  prepareWireframe(run);
  setFileViewport(d.verticalScale);
  drawWireframe(run.figure(true));
  finishFigure(run, ".PKA", "C");

  run.file.create(base, ".XYC");
  run.file.writeHeader(plotRangeLine(run.window()), "", "");
  d.contourInterval = fileContourInterval(p);
  generateContours(run.figure(true));
  finishFigure(run, ".PKC", "DC");

  run.file.create(base, ".XYB");
  run.file.writeHeader(plotRangeLine(run.window()), "", "");
  prepareWireframe(run);
  setFileViewport(d.verticalScale);
  drawWireframe(run.figure(true));
  d.contourInterval = fileContourInterval(p);
  generateContours(run.figure(true));
  finishFigure(run, ".PKB", "GC");

  run.file.create(base, ".XY");
  run.file.writeHeader(realRangeLine(p), p.titleX, p.titleY);
  d.contourInterval = fileContourInterval(p);
  const float azimuth = p.azimuthDeg, elevation = p.elevationDeg;
  p.azimuthDeg = 180;
  p.elevationDeg = 90;
  computeView(p, run.grid, run.view(), run.projected);
  generateContours(run.figure(true));
  platform::clearScreen();
  run.file.close();
  p.azimuthDeg = azimuth;
  p.elevationDeg = elevation;
}

// Six figures for runMode "M", the four files for any other mode.
void drawFigureSequence(Run& run) {
  run.driver.figureIndex = 0;
  if (run.params.runMode == "M")
    drawOverview(run);
  else
    makeFiles(run);
}

void runFromStart(Run& run) {
  ParameterSet& p = run.params;
  DriverState& d = run.driver;
  platform::functionKeyLineOff();
  d.trimSteps = 1;
  // The remainders divide by the steps; a step below 1 cannot be run.
  if (p.stepX < 1 || p.stepY < 1) throw failure(Failure::StepBelowOne);
  // Without a base name the files would be ".XYA" and the like; a wildcard
  // would become part of their names.
  if (p.runMode != "M" &&
      (trimBlanks(p.outputBaseName).empty() || p.outputBaseName.find_first_of("*?") != std::string::npos))
    throw failure(Failure::PkFilesNeedName);
  p.remainderX = int16_t((p.nx - 1) % p.stepX);
  p.remainderY = int16_t((p.ny - 1) % p.stepY);
  loadSurfaceGrid(p, run.grid);
  computePlotWindow(p, run.window());
  const int stride = run.grid.stride();
  const size_t cells = size_t(run.grid.pointsX + 1) * size_t(stride);
  run.projected.stride = stride;
  run.projected.u.assign(cells, 0.0f);
  run.projected.v.assign(cells, 0.0f);
  run.visibility.stride = stride;
  run.visibility.flags.assign(cells, 0);
  computeView(p, run.grid, run.view(), run.projected);
  platform::clearScreen();
  d.copyMode = "N";
  showRunTexts(13);

  drawFigureSequence(run);

  if (p.runMode == "S") {
    platform::resetScreenWindow();
    platform::clearScreen();
    return;
  }
  for (;;) {
    platform::resetScreenWindow();
    platform::setTextColour(7);
    if (endOfRunDialogue(d.copyMode) != "Y") {
      d.copyMode = "N";
      platform::clearScreen();
      return;
    }
    // The copy layout: the same run drawn again, taller, from the data in hand.
    d.copyMode = "Y";
    d.verticalScale = 1.0f;
    platform::clearScreen();
    showRunTexts(7);
    drawFigureSequence(run);
  }
}

void runWithOwnStorage(ParameterSet& params, DriverState& driver) {
  Run run{params, driver, {}, {}, {}, {}};
  runFromStart(run);
}

// A refused or stopped run leaves a clear screen in screen pixels. The run's
// storage and its open file are gone by now; files already finished stay as
// they are.
void leaveFailedRun() {
  platform::resetScreenWindow();
  platform::clearScreen();
}

}  // namespace

void startRun(ParameterSet& params, DriverState& driver) {
  SettingsGuard guard(params);
  try {
    runWithOwnStorage(params, driver);
  } catch (const RunFailure&) {
    leaveFailedRun();
    throw;
  } catch (const std::bad_alloc&) {
    leaveFailedRun();
    throw failure(Failure::NotEnoughMemory);
  }
}

}  // namespace kolven
