#include "app/batch_run.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/complaint.h"
#include "app/figure_pictures.h"
#include "app/parameter_file.h"
#include "app/terminal_progress.h"
#include "core/run_failure.h"
#include "core/setting_choices.h"
#include "core/text_case.h"
#include "data/grid_file.h"
#include "output/screen_picture.h"
#include "platform/files.h"
#include "platform/host_io.h"
#include "platform/platform.h"
#include "platform/renderer.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#include "run/generation_driver.h"

namespace kolven {

namespace {

std::vector<PictureFormat> pictureFormats(const CommandLine& o) {
  std::vector<PictureFormat> formats;
  if (o.svg) formats.push_back(PictureFormat::Svg);
  if (o.pdf) formats.push_back(PictureFormat::Pdf);
  if (o.png) formats.push_back(PictureFormat::Png);
  return formats;
}

// The name with its last part spelt as the directory holds it, as item 0's
// file chooser gives it (the host path keeps a part it finds no entry for as
// typed).
std::string nameOnDisk(const std::string& typed) {
  const std::string_view last = platform::lastPart(typed);
  if (last.empty() || last == "." || last == "..") return typed;
  const std::string host = platform::hostPath(typed);
  return typed.substr(0, size_t(last.data() - typed.data())) + host.substr(host.rfind('/') + 1);
}

// The settings as item 1 reads them and the menu then shows them.
void readSettings(const std::string& parameterFile, const CommandLine& o, ParameterSet& p) {
  // The base name a file without one gets comes from this name.
  p.parameterFileName = nameOnDisk(parameterFile);
  readParameterFile(p);
  takeGridShape(p);
  // As typed at item 3.
  if (!o.baseName.empty()) p.outputBaseName = upperCase(trimBlanks(o.baseName));
  applyRefreshDefaults(p);
}

// Files created under relative names go to the output directory for one run.
class CreateDirectory {
 public:
  explicit CreateDirectory(const std::string& dir) { platform::setCreateDirectory(dir); }
  ~CreateDirectory() { platform::setCreateDirectory({}); }
  CreateDirectory(const CreateDirectory&) = delete;
  CreateDirectory& operator=(const CreateDirectory&) = delete;
};

// The machine reads its keys from another presenter for one run.
class PresenterFor {
 public:
  PresenterFor(platform::Machine& machine, platform::Presenter& presenter)
      : machine_(machine), before_(machine.presenter) {
    machine.presenter = &presenter;
  }
  ~PresenterFor() { machine_.presenter = before_; }
  PresenterFor(const PresenterFor&) = delete;
  PresenterFor& operator=(const PresenterFor&) = delete;

 private:
  platform::Machine& machine_;
  platform::Presenter* before_;
};

void makeFiles(ParameterSet& p, const CommandLine& o, platform::Machine& machine, TerminalProgress& bar) {
  p.runMode = kFilesText;  // whatever the file says: the file-making run
  DriverState driver;
  FigurePictures pictures(machine, pictureFormats(o), o.pngLongSide, p, driver);
  const std::string shownDirectory = o.outputDirectory.empty() ? "" : o.outputDirectory + "/";
  auto announce = [&](const std::string& line) {
    bar.clear();
    std::printf("%s%s\n", shownDirectory.c_str(), line.c_str());
    std::fflush(stdout);
  };
  RunReports reports;
  reports.map.advance = [&](int i, int j, int pointsX, int pointsY) { bar.map(i, j, pointsX, pointsY); };
  reports.figureStarts = [&](FigureKind kind) {
    bar.figure(figureKindName(kind));
    pictures.figureStarts();
  };
  reports.figureEnds = [&](const std::string& name) { pictures.figureEnds(name); };
  reports.fileWritten = [&](const std::string& name, int64_t lines) {
    announce(name + " " + std::to_string(lines));
    for (const std::string& picture : pictures.fileWritten(name)) announce(picture);
  };
  CreateDirectory into(o.outputDirectory);
  platform::clearScreen();
  startRun(p, driver, reports);
}

// The overview's screen as the run leaves it at its question (or, for the copy
// layout, at the copy pause), drawn into a PNG.
void drawOverview(ParameterSet& p, const CommandLine& o, platform::Machine& machine) {
  p.runMode = kOverviewText;
  DriverState driver;
  platform::ScriptedPresenter keys;
  if (o.copyLayout) {
    keys.type("Y");
    keys.push(platform::Key::of(platform::KeyKind::Enter));
  }
  {
    PresenterFor answering(machine, keys);
    platform::clearScreen();
    try {
      startRun(p, driver);
    } catch (const platform::StopSignal&) {
      // The keys ran out where the overview waits for the user: the screen to copy.
    }
  }
  writeScreenPicture(platform::renderScreen(machine), o.scale, o.overviewFile);
}

// 0 made, 1 refused.
int runOne(const std::string& parameterFile, const CommandLine& o, platform::Machine& machine) {
  ParameterSet p;
  try {
    readSettings(parameterFile, o, p);
    if (!o.overviewFile.empty()) {
      drawOverview(p, o, machine);
    } else {
      TerminalProgress bar(parameterFile);
      makeFiles(p, o, machine, bar);
    }
    return 0;
  } catch (const RunFailure& refused) {
    complain(parameterFile + ": " + refused.message);
  }
  return 1;
}

}  // namespace

int runBatch(const CommandLine& options, platform::Machine& machine) {
  if (!options.outputDirectory.empty() && !platform::makeHostDirectory(options.outputDirectory)) {
    complain("cannot make the directory " + options.outputDirectory);
    return 2;
  }
  int status = 0;
  for (const std::string& parameterFile : options.batchFiles)
    status = std::max(status, runOne(parameterFile, options, machine));
  return status;
}

}  // namespace kolven
