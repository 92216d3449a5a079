#include "app/batch_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/batch_report.h"
#include "app/command_settings.h"
#include "app/complaint.h"
#include "app/figure_pictures.h"
#include "app/grid_start_values.h"
#include "app/parameter_file.h"
#include "app/terminal_progress.h"
#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/run_failure.h"
#include "core/screen_layout.h"
#include "core/setting_choices.h"
#include "core/text_case.h"
#include "data/grid_file.h"
#include "output/screen_picture.h"
#include "platform/files.h"
#include "platform/host_io.h"
#include "platform/platform.h"
#include "platform/renderer.h"
#include "run/figure_table.h"
#include "run/generation_driver.h"

namespace kolven {

std::vector<PictureFormat> pictureFormats(const CommandLine& o) {
  std::vector<PictureFormat> formats;
  if (o.svg) formats.push_back(PictureFormat::Svg);
  if (o.pdf) formats.push_back(PictureFormat::Pdf);
  if (o.png) formats.push_back(PictureFormat::Png);
  return formats;
}

PictureOptions pictureOptions(const CommandLine& o) { return {o.dpi, o.pngLongSide, platform::today()}; }

std::string nameOnDisk(const std::string& typed) {
  const std::string_view last = platform::lastPart(typed);
  if (last.empty() || last == "." || last == "..") return typed;
  const std::string host = platform::hostPath(typed);
  return typed.substr(0, size_t(last.data() - typed.data())) + host.substr(host.rfind('/') + 1);
}

namespace {

// Where the settings of a batch run come from.
enum class Input { ParameterFile, Stream, Grid };

// A stream ("-", a pipe, a terminal) is a parameter file read as it comes;
// so is a file named *.CFG, read as item 1 reads it. A *.DAT file is a grid;
// a file of another name is a parameter file when it starts with a quoted
// text, as every saved one does, and a grid otherwise.
Input inputOf(const std::string& name) {
  if (platform::isHostStream(name)) return Input::Stream;
  const std::string_view last = platform::lastPart(name);
  const size_t dot = last.rfind('.');
  const std::string extension = dot == std::string_view::npos ? std::string() : upperCase(last.substr(dot));
  if (extension == ".CFG") return Input::ParameterFile;
  if (extension == ".DAT") return Input::Grid;
  // A grid file by its kind: a table may start with a quoted name, a raster
  // name may carry a band or variable after a colon.
  if (gridFormatOf(name) != GridFormat::Text) return Input::Grid;
  const auto start = platform::readFileStart(name, 256);
  if (!start) return Input::ParameterFile;  // refused as item 1 refuses it
  const size_t first = start->bytes.find_first_not_of(" \t\r\n");
  return first != std::string::npos && start->bytes[first] == '"' ? Input::ParameterFile : Input::Grid;
}

// A run refused before it starts, with what a batch user can do about it.
struct Refusal {
  RunFailure failure;
  std::string hint;  // "" for none

  std::string message() const {
    return hint.empty() ? failure.wholeMessage() : failure.wholeMessage() + " (" + hint + ")";
  }
};

// A relative data file name of a parameter file in another directory is
// looked for beside that file first, then in the current directory.
void findDataBeside(const std::string& parameterFile, ParameterSet& p) {
  const std::string data(trimBlanks(p.dataFileName));
  if (data.empty() || platform::holdsControlCharacter(data)) return;  // the run says what is wrong
  // What the name asks of the file (a band, a variable) goes with it.
  const GridFileName name = splitGridFileName(data);
  const std::string beside = platform::besideFile(parameterFile, name.file);
  if (beside == name.file) return;
  platform::FileReader file;
  if (file.open(beside)) {
    p.dataFileName = name.selector.empty() ? beside : beside + ":" + name.selector;
    return;
  }
  if (file.open(name.file)) return;
  throw Refusal{failure(Failure::NoFile, {name.file}),
                "looked for as " + beside + " beside the parameter file and in the current directory"};
}

// The settings of one input, as the menu would hold them for its run: the
// parameter file read as item 1 reads it (or a grid's start values), then
// --base and each --set as typed at their items.
struct PlannedRun {
  std::string input;  // as given
  Input kind = Input::ParameterFile;
  ParameterSet params;
  std::optional<Refusal> refused;  // reported when its turn comes
};

// True when --set gives the item a value.
bool setsItem(const CommandLine& o, char key) {
  return std::any_of(o.settings.begin(), o.settings.end(),
                     [&](const std::string& text) { return parseCommandSetting(text).item->key == key; });
}

PlannedRun plannedRun(const std::string& input, const CommandLine& o) {
  PlannedRun run{input, inputOf(input), {}, {}};
  ParameterSet& p = run.params;
  try {
    switch (run.kind) {
      case Input::Stream: {
        // No name to take a base name from: the file's own, or --base.
        const auto start = platform::readHostStream(input, kMaxParameterFileBytes);
        if (!start) throw failure(Failure::NoFile, {input});
        readParameterRecords(*start, input, p);
        break;
      }
      case Input::ParameterFile:
        // The base name a file without one gets comes from this name.
        p.parameterFileName = nameOnDisk(input);
        readParameterFile(p);
        findDataBeside(input, p);
        takeGridShape(p);
        break;
      case Input::Grid:
        gridStartValues(input, p);
        takeGridShape(p);
        break;
    }
    if (!o.baseName.empty()) applyCommandSettings({"3=" + o.baseName}, p);
    applyCommandSettings(o.settings, p);
    applyRefreshDefaults(p);
    // The files go below --outdir, not beside it: a name that would leave it is refused.
    if (!o.outputDirectory.empty() && o.overviewFile.empty() && !staysBelowDirectory(p.outputBaseName))
      throw Refusal{failure(Failure::BaseNameLeavesOutputDirectory, {p.outputBaseName}),
                    "with --outdir a base name has no drive, no leading \\ or / and no .. part"};
    if (run.kind == Input::Grid) {
      if (p.nx < 1 || p.ny < 1)
        throw Refusal{failure(Failure::DataNumberBelowOne), "give the grid's sizes with --set nx=N --set ny=N"};
      fitViewToHeights(p, !setsItem(o, 'B'), !setsItem(o, 'E'));
    }
  } catch (const RunFailure& refused) {
    run.refused = Refusal{refused, {}};
  } catch (const Refusal& refused) {
    run.refused = refused;
  }
  return run;
}

bool figureWanted(const CommandLine& o, FigureKind kind) {
  return o.figures.empty() || std::find(o.figures.begin(), o.figures.end(), kind) != o.figures.end();
}

// Files created under relative names go to the output directory for one run.
class CreateDirectory {
 public:
  explicit CreateDirectory(const std::string& dir) { platform::setCreateDirectory(dir); }
  ~CreateDirectory() { platform::setCreateDirectory({}); }
  CreateDirectory(const CreateDirectory&) = delete;
  CreateDirectory& operator=(const CreateDirectory&) = delete;
};

// The program names of the files a run will write under the output
// directory, in the order made.
std::vector<std::string> runFileNames(const ParameterSet& p, const CommandLine& o) {
  std::vector<std::string> names;
  for (const FigurePlan& figure : kFileFigures) {
    if (!figureWanted(o, figure.kind)) continue;
    const std::string lineData = p.outputBaseName + std::string(figure.extension);
    if (!o.picturesOnly) names.push_back(lineData);
    for (PictureFormat format : pictureFormats(o))
      names.push_back(lineData + "." + std::string(pictureExtension(format)));
    if (!o.picturesOnly && !figure.parameterExtension.empty())
      names.push_back(p.outputBaseName + std::string(figure.parameterExtension));
  }
  return names;
}

// The host paths every run will write, checked before the first: a path two
// runs (or one run twice) would write is refused, naming both.
std::optional<std::string> collision(const std::vector<PlannedRun>& runs, const CommandLine& o,
                                     const std::string& outputDirectory) {
  struct Writer {
    size_t run;
    std::string shown;
  };
  std::map<std::string, Writer> writers;
  std::optional<std::string> found;
  auto note = [&](size_t run, const std::string& hostPath) {
    if (found) return;
    const auto [at, fresh] = writers.try_emplace(platform::hostPlace(hostPath), Writer{run, hostPath});
    if (fresh) return;
    const Writer& first = at->second;
    found = first.run == run ? runs[run].input + " would write " + hostPath + " twice"
                             : runs[first.run].input + " and " + runs[run].input + " would both write " + first.shown;
  };
  for (size_t k = 0; k < runs.size(); ++k) {
    const PlannedRun& run = runs[k];
    if (run.refused) continue;
    if (!o.savedParameterFile.empty()) note(k, platform::hostPathToCreate(o.savedParameterFile));
    if (!o.overviewFile.empty()) {
      if (o.overviewFile != "-") note(k, o.overviewFile);
      continue;
    }
    CreateDirectory into(outputDirectory);
    for (const std::string& name : runFileNames(run.params, o)) note(k, platform::hostPathToCreate(name));
  }
  return found;
}

void makeFiles(ParameterSet& p, const CommandLine& o, TerminalProgress& bar, BatchReport& report,
               const std::string& outputDirectory) {
  p.runMode = kFilesText;  // whatever the file says: the file-making run
  LastRun last;
  FigurePictures pictures(pictureFormats(o), pictureOptions(o), p);
  report.beforeLine = [&] { bar.clear(); };
  RunReports reports;
  reports.map.advance = [&](int i, int j, int pointsX, int pointsY) { bar.map(i, j, pointsX, pointsY); };
  reports.figureStarts = [&](FigureKind kind) {
    bar.figure(figureKindName(kind));
    pictures.figureStarts(kind);
  };
  reports.figureEnds = [&](const std::string& name) { return pictures.figureEnds(name); };
  auto made = [&](const std::string& name, int64_t lines) {
    if (lines == kNoLines)
      report.made(platform::hostPathToCreate(name), MadeKind::Picture, std::nullopt);
    else
      report.made(platform::hostPathToCreate(name), madeKindOf(name), lines);
  };
  reports.fileWritten = made;
  // After a failure: the files finished before it are told of.
  reports.fileKept = made;
  // Nobody sees the screen of a batch run: the figures go to the files only.
  RunOutputs outputs;
  outputs.screen = false;
  outputs.trim = o.trimExact ? Trim::Exact : Trim::File;
  if (pictures.wanted()) outputs.figureSinks.push_back(&pictures);
  outputs.exactForOthersBelow = figurePixels(pictureFormats(o), pictureOptions(o));
  outputs.figures = o.figures;
  outputs.files = !o.picturesOnly;
  CreateDirectory into(outputDirectory);
  platform::clearScreen();
  startRun(p, last, reports, outputs);
}

// Runs the overview up to its question (or, for the copy layout, its pause
// for the copy), with the screen or without, its segments given to also too.
void runOverview(ParameterSet& p, bool copyLayout, bool screen, SegmentSink* also = nullptr, int exactBelow = 0) {
  p.runMode = kOverviewText;
  LastRun last;
  RunOutputs outputs;
  outputs.screen = screen;
  if (also) outputs.figureSinks.push_back(also);
  outputs.exactForOthersBelow = exactBelow;
  outputs.overviewEnd = copyLayout ? OverviewEnd::AtCopyPause : OverviewEnd::AtQuestion;
  platform::clearScreen();
  startRun(p, last, {}, outputs);
}

// The overview's screen as the run leaves it at its question (or, for the copy
// layout, at the copy pause), drawn into a PNG.
void drawOverviewScreen(ParameterSet& p, const CommandLine& o, platform::Machine& machine) {
  runOverview(p, o.copyLayout, true);
  writeScreenPicture(platform::renderScreen(machine), o.scale, o.overviewScreenFile);
}

// The text of the screen from a cell to the next label or the row's end, as
// the overview labels a figure.
std::string screenLabel(const platform::Machine& machine, int row, int column, int end) {
  std::string label;
  for (int k = column; k < end; ++k) label += char(machine.text.at(row, k).code);
  return std::string(trimBlanks(label));
}

// The overview's segments, each in the picture of its cell.
struct OverviewCells final : SegmentSink {
  std::vector<FigurePicture>& figures;
  int cell = 0;
  explicit OverviewCells(std::vector<FigurePicture>& f) : figures(f) {}
  void start(const FigureStart& figure) override {
    cell = figure.view.overviewCell;
    figures[size_t(cell)].extent = double(figure.view.page.upper - figure.view.page.lower);
  }
  void form(int, std::span<const FigureSegment>) override {}
  void take(int, std::span<const FigureSegment> strip) override { addToPicture(figures[size_t(cell)], strip); }
};

// The six figures of the overview, each in a cell of a white page under the
// label the screen gives it, framed to its own lines: nothing cut off, no
// prompt, gauge or stop hint. The contour maps are coloured and labelled by
// level as a run's pictures are, one scale for the three (the levels at 2 and
// 4 times the interval are among those at 1), named in one key beside them:
// the cells are too small for a key each, and three would say the same.
void drawOverviewPage(ParameterSet& p, const CommandLine& o, platform::Machine& machine) {
  PicturePage page;
  page.columns = 3;
  page.cellLongSide = 240;
  page.figures.resize(6);
  OverviewCells cells(page.figures);
  const std::optional<PictureFormat> format =
      o.overviewFile == "-" ? PictureFormat::Png : pictureFormatOf(o.overviewFile);
  // A cell is half a figure's size on the page.
  runOverview(p, false, false, &cells, figurePixels({format.value_or(PictureFormat::Png)}, pictureOptions(o)) / 2);
  const int labelColumns[] = {5, 27, 49, 71};
  for (size_t k = 0; k < page.figures.size(); ++k) {
    FigurePicture& f = page.figures[k];
    f.left = f.bottom = -INFINITY;
    f.right = f.top = INFINITY;
    frameToInk(f);
    if (!std::isfinite(f.left) || !std::isfinite(f.right) || !std::isfinite(f.bottom) || !std::isfinite(f.top)) {
      f.left = f.bottom = 0;  // nothing drawn: an empty cell
      f.right = f.top = 1;
    }
    const int row = overviewLabelPlace(int(k), false).row;
    f.title = screenLabel(machine, row, labelColumns[k % 3], labelColumns[k % 3 + 1] - 1);
  }
  std::vector<const PictureContours*> maps;
  for (FigurePicture& f : page.figures)
    if (f.contours) {
      f.contours->lines.finish();
      maps.push_back(&*f.contours);
    }
  if (!maps.empty()) {
    page.levelKey = scaleOfLevelsDrawn(maps, p);
    for (FigurePicture& f : page.figures)
      if (f.contours) f.contours->scale = *page.levelKey;
  }
  page.caption = "overview  " + p.dataFileName + "  " + platform::today() + "\n" +
                 figureSettingsText(p, FigureKind::None, p.heightFactor, p.contourSpacing);
  writePicturePageToHost(page, format.value_or(PictureFormat::Png), o.overviewFile, pictureOptions(o));
}

// Writes the settings the run uses as a parameter file (--save-cfg).
void saveSettings(const ParameterSet& p, const CommandLine& o, BatchReport& report) {
  ParameterSet saved = p;
  saved.parameterFileName = o.savedParameterFile;
  writeParameterFile(saved);
  report.made(platform::hostPathToCreate(o.savedParameterFile), MadeKind::ParameterFile, 2);
}

// 0 made, 1 refused.
int runOne(PlannedRun& run, const CommandLine& o, platform::Machine& machine, BatchReport& report,
           const std::string& outputDirectory) {
  ParameterSet& p = run.params;
  if (run.refused) {
    complain(run.input + ": " + run.refused->message());
    return 1;
  }
  try {
    if (!o.savedParameterFile.empty()) saveSettings(p, o, report);
    if (!o.overviewFile.empty()) {
      drawOverviewPage(p, o, machine);
      if (o.overviewFile != "-") report.made(o.overviewFile, MadeKind::Overview, std::nullopt);
    } else if (!o.overviewScreenFile.empty()) {
      drawOverviewScreen(p, o, machine);
      if (o.overviewScreenFile != "-") report.made(o.overviewScreenFile, MadeKind::Overview, std::nullopt);
    } else {
      const int figures = o.figures.empty() ? int(kFileFigures.size()) : int(o.figures.size());
      TerminalProgress bar(run.input, figures, !o.quiet);
      makeFiles(p, o, bar, report, outputDirectory);
    }
    return 0;
  } catch (const RunFailure& refused) {
    complain(run.input + ": " + wholeMessageMadeIn(refused, o.outputDirectory));
  }
  return 1;
}

}  // namespace

bool isGridInput(const std::string& name) { return inputOf(name) == Input::Grid; }

int runBatch(const CommandLine& options, platform::Machine& machine,
             const std::function<void(const MadeFile&)>& collect) {
  // An existing directory is found without regard to case, as names read are.
  const std::string outputDirectory =
      options.outputDirectory.empty() ? std::string() : platform::hostPath(options.outputDirectory);
  std::vector<PlannedRun> runs;
  for (const std::string& input : options.batchFiles) runs.push_back(plannedRun(input, options));
  if (const auto twice = collision(runs, options, outputDirectory)) {
    complain(*twice + "; nothing written");
    return 2;
  }
  if (!outputDirectory.empty() && !platform::makeHostDirectory(outputDirectory)) {
    complain("cannot make the directory " + options.outputDirectory);
    return 2;
  }
  BatchReport report(options.quiet ? ReportForm::Quiet : options.json ? ReportForm::Json : ReportForm::Lines);
  report.collect = collect;
  int status = 0;
  for (PlannedRun& run : runs) status = std::max(status, runOne(run, options, machine, report, outputDirectory));
  return status;
}

}  // namespace kolven
