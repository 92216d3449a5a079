#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/screen_layout.h"
#include "output/collected_segments.h"
#include "output/line_data_file.h"
#include "output/point_lines.h"
#include "platform/commit_queue.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#include "run/generation_driver.h"
#include "support/crlf_lines.h"
#include "support/refusal.h"
#include "support/scratch_directory.h"
#include "support/text_cells.h"

namespace kolven {
namespace {

namespace fs = std::filesystem;
using platform::Key;
using platform::KeyKind;

// Keeps the text screen as it stood each time the program asked for a key.
struct RecordingPresenter : platform::ScriptedPresenter {
  std::vector<platform::TextLayer> snapshots;
  Key waitKey(platform::Machine& m) override {
    snapshots.push_back(m.text);
    return ScriptedPresenter::waitKey(m);
  }
};

// A run on an installed machine, in a directory of its own, on a 3 by 3 grid.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.presenter = &keys;

    kolven::testing::writeBytes("GRID.DAT", "1 2 1\r\n2 4 2\r\n1 2 1\r\n");
    p.dataFileName = "GRID.DAT";
    p.outputBaseName = "RUN";
    p.nx = p.ny = 3;
    p.stepX = p.stepY = 1;
    p.normalization = "N";
    p.dbTransform = "N";
    p.heightFactor = 2;
    p.azimuthDeg = 30;
    p.elevationDeg = 30;
    p.contourSpacing = 1;
    p.runMode = "S";
    p.hiddenLine = "N";
    p.reducedRateX = p.reducedRateY = 1;
    p.titleX = "X TITLE";
    p.titleY = "Y TITLE";
  }

  static std::vector<std::string> lines(const std::string& name) { return kolven::testing::crlfFileLines(name); }
  void answer(std::string_view line) {
    keys.type(line);
    keys.push(Key::of(KeyKind::Enter));
  }
  static std::string textAt(const platform::TextLayer& t, int row, int column, int count) {
    return kolven::testing::cellText(t, row, column, count);
  }
  void expectUserSettings() const {
    EXPECT_EQ(p.heightFactor, 2.0f);
    EXPECT_EQ(p.azimuthDeg, 30.0f);
    EXPECT_EQ(p.elevationDeg, 30.0f);
  }
  bool screenIsBlank() const {
    for (const auto& cell : machine.text.cells)
      if (cell.code != ' ') return false;
    for (uint8_t px : machine.graphics.pixels)
      if (px != 0) return false;
    return true;
  }

  // The range line of the run's plot window.
  std::string plotRange() const {
    PlotWindow w;
    computePlotWindow(p.nx, FigureView{p.heightFactor, p.azimuthDeg, p.elevationDeg}, w);
    return plotRangeLine(w);
  }

  std::optional<std::string> run() {
    return kolven::testing::refusalOf([&] { startRun(p, driver); });
  }

  platform::Machine machine;
  RecordingPresenter keys;
  platform::ScopedMachine installed{machine};
  ParameterSet p;
  LastRun driver;
  kolven::testing::ScratchDirectory scratch_{"driver"};
  kolven::testing::CurrentDirectory inScratch_{scratch_.path()};
};

TEST_F(Driver, FileRunWritesSevenFilesThatAgree) {
  EXPECT_EQ(run(), std::nullopt);
  expectUserSettings();
  EXPECT_EQ(driver.figureKind, FigureKind::TopView);
  EXPECT_EQ(keys.keysRead(), 0u) << "a file run asks nothing";
  EXPECT_TRUE(screenIsBlank());
  EXPECT_EQ(machine.graphics.viewport.right, 639);

  const std::string range = plotRange();
  for (const char* ext : {".XYA", ".XYC", ".XYB"}) {
    std::vector<std::string> data = lines(std::string("RUN") + ext);
    ASSERT_GE(data.size(), 3u) << ext;
    EXPECT_EQ(data[0], range) << ext;
    EXPECT_EQ(data[1], "");
    EXPECT_EQ(data[2], "");
    EXPECT_EQ((data.size() - 3) % 3, 0u) << ext;
    std::vector<std::string> plotik = lines(std::string("RUN.PK") + ext[3]);
    ASSERT_EQ(plotik.size(), 444u) << ext;
    // The parameter file reports the lines of its own data file.
    EXPECT_EQ(plotik[9], " " + std::to_string(data.size() - 3) + " ") << ext;
    EXPECT_EQ(plotik[69], std::string("RUN") + ext);
  }
  // 3 by 3 points without hidden lines: 12 segments, 36 lines.
  EXPECT_EQ(lines("RUN.XYA").size(), 3u + 36u);
  // The half-size figure holds the wireframe, the frame and the contours.
  EXPECT_GT(lines("RUN.XYB").size(), 3u + 36u + 12u);

  std::vector<std::string> top = lines("RUN.XY");
  ASSERT_GE(top.size(), 3u);
  EXPECT_EQ(top[0], " xmin= 0,xmax= 2, ymin= 0,ymax= 2");
  EXPECT_EQ(top[1], "X TITLE");
  EXPECT_EQ(top[2], "Y TITLE");
  EXPECT_FALSE(fs::exists("RUN.PK"));
}

TEST_F(Driver, HiddenLinesRestoreTheSettingsToo) {
  p.hiddenLine = "Y";
  EXPECT_EQ(run(), std::nullopt);
  expectUserSettings();
  EXPECT_EQ(lines("RUN.PKB").size(), 444u);
}

TEST_F(Driver, OverviewLabelsAndCopyLayout) {
  p.runMode = "M";
  p.dbTransform = "Y";
  p.normalization = "MAX";
  p.lowerCutoffDb = 40;
  p.contourSpacing = 5;
  answer("y");
  answer("");  // the pause for the hard copy
  answer("n");
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(keys.keysLeft(), 0u);
  expectUserSettings();
  EXPECT_EQ(driver.verticalScale, 1.0f);
  EXPECT_EQ(driver.figureKind, FigureKind::None) << "an overview leaves the kind alone";
  EXPECT_TRUE(screenIsBlank());
  for (const char* name : {"RUN.XYA", "RUN.PKA", "RUN.XY"}) EXPECT_FALSE(fs::exists(name)) << name;

  // Keys asked for: y, Enter; Enter (pause); n, Enter.
  ASSERT_EQ(keys.snapshots.size(), 5u);
  const platform::TextLayer& first = keys.snapshots[0];
  EXPECT_EQ(textAt(first, 9, 5, 4), "X 2 ");
  EXPECT_EQ(textAt(first, 9, 27, 5), "X 10 ");
  EXPECT_EQ(textAt(first, 9, 49, 5), "X 20 ");
  // The labels give the decibel spacing before it is scaled to the cut-off.
  EXPECT_EQ(textAt(first, 10, 5, 15), "interval(DB) 5 ");
  EXPECT_EQ(textAt(first, 10, 27, 16), "interval(DB) 10 ");
  EXPECT_EQ(textAt(first, 10, 49, 16), "interval(DB) 20 ");
  EXPECT_EQ(textAt(first, kStopHintRow, kRunStopHintColumn, 8), "F10=STOP");
  EXPECT_EQ(first.at(kStopHintRow, kRunStopHintColumn).colour, kRunStatusColour);
  EXPECT_EQ(textAt(first, 23, 4, 11), "COPY(Y/N) N");

  const platform::TextLayer& copy = keys.snapshots[2];
  EXPECT_EQ(textAt(copy, 13, 5, 15), "interval(DB) 5 ");
  EXPECT_EQ(textAt(copy, 10, 5, 15), std::string(15, ' '));
  EXPECT_EQ(copy.at(kStopHintRow, kRunStopHintColumn).colour, kTextColour);
  EXPECT_EQ(textAt(copy, 25, 4, 11), "PRESS PRT S");
}

TEST_F(Driver, OddRunModeMakesFilesThenAsksForACopy) {
  p.runMode = "";
  answer("n");
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(keys.keysLeft(), 0u);
  EXPECT_EQ(lines("RUN.PKC").size(), 444u);
  EXPECT_TRUE(fs::exists("RUN.XY"));
  EXPECT_EQ(driver.verticalScale, 0.75f);
}

// The copy layout of a run that makes files draws them again as the settings
// see them, hidden lines or not: the files come out as the first time.
TEST_F(Driver, CopyLayoutOfAFileRunMakesTheSameFilesAgain) {
  for (const char* hidden : {"Y", "N"}) {
    SCOPED_TRACE(hidden);
    p.hiddenLine = hidden;
    p.runMode = "S";
    EXPECT_EQ(run(), std::nullopt);
    std::vector<std::vector<std::string>> first;
    for (const char* name : {"RUN.XYA", "RUN.XYC", "RUN.XYB", "RUN.XY"}) first.push_back(lines(name));
    p.runMode = "";
    answer("y");
    answer("");  // the pause for the hard copy
    answer("n");
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(keys.keysLeft(), 0u);
    size_t k = 0;
    for (const char* name : {"RUN.XYA", "RUN.XYC", "RUN.XYB", "RUN.XY"}) EXPECT_EQ(lines(name), first[k++]) << name;
  }
}

TEST_F(Driver, FailuresAreThrownAfterClearingTheScreen) {
  p.stepX = 0;
  EXPECT_EQ(run(), "STEP MUST BE 1 OR MORE");
  p.stepX = 1;

  p.dataFileName = "MISSING.DAT";
  std::optional<std::string> missing = run();
  ASSERT_TRUE(missing.has_value());
  EXPECT_LE(missing->size(), 38u);
  p.dataFileName = "GRID.DAT";

  for (const char* base : {"", "  ", "SUB\\*"}) {
    p.outputBaseName = base;
    EXPECT_EQ(run(), "PK-FILES NEED A NAME") << base;
  }
  p.outputBaseName = "NODIR/RUN";
  EXPECT_EQ(run(), "CANNOT WRITE NODIR/RUN.XYA");
  expectUserSettings();
  EXPECT_TRUE(screenIsBlank());
  EXPECT_EQ(machine.graphics.viewport.bottom, 399);
}

TEST_F(Driver, FilesFinishedBeforeAFailureStay) {
  fs::create_directory("RUN.XYC");  // the second figure cannot be created
  EXPECT_EQ(run(), "CANNOT WRITE RUN.XYC");
  expectUserSettings();
  EXPECT_EQ(lines("RUN.XYA").size(), 39u);
  EXPECT_EQ(lines("RUN.PKA").size(), 444u);
  EXPECT_FALSE(fs::exists("RUN.PKC"));
}

// F10 once the first line-data file is open: the directory then holds its
// temporary (the file is written under a hidden name of its own until done).
struct StopInFirstFile : platform::ScriptedPresenter {
  void checkStop(platform::Machine&) override {
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() == ".tmp") throw platform::StopSignal{};
  }
};

TEST_F(Driver, StopLeavesTheOpenFileWithoutParameterFile) {
  // Under hidden names of their own, the files being written show in the directory.
  platform::allowUnnamedFiles(false);
  struct Unnamed {
    ~Unnamed() { platform::allowUnnamedFiles(true); }
  } unnamedAgain;
  p.hiddenLine = "Y";
  StopInFirstFile stopper;
  machine.presenter = &stopper;
  EXPECT_THROW(startRun(p, driver), platform::StopSignal);
  expectUserSettings();
  // The open file keeps what was written before the stop, and nothing follows it.
  std::vector<std::string> written = lines("RUN.XYA");
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(written[0], plotRange());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(".")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"GRID.DAT", "RUN.XYA"}));
}

// Numbers beyond single precision: refused before any file is made where the
// settings make them; just inside the range, every file holds finite numbers.
TEST_F(Driver, RunsWhoseFiguresLeaveSinglePrecision) {
  struct Case {
    const char* name;
    void (*change)(ParameterSet&);
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"factor", [](ParameterSet& q) { q.heightFactor = 3e38f; }, "HEIGHT FACTOR TOO LARGE FOR THE DATA"},
      {"negative factor", [](ParameterSet& q) { q.heightFactor = -1e38f; }, "HEIGHT FACTOR TOO LARGE FOR THE DATA"},
      {"factor fits", [](ParameterSet& q) { q.heightFactor = 3e37f; }, std::nullopt},
      {"ten times the factor",
       [](ParameterSet& q) {
         q.heightFactor = 3e37f;
         q.runMode = "M";
       },
       "HEIGHT FACTOR TOO LARGE FOR THE DATA"},
      {"four times the interval",
       [](ParameterSet& q) {
         q.contourSpacing = 1e38f;
         q.runMode = "M";
       },
       "CONTOUR SPACE TOO LARGE"},
      {"interval fits", [](ParameterSet& q) { q.contourSpacing = 1e38f; }, std::nullopt},
      {"interval scaled to a tiny cut-off",
       [](ParameterSet& q) {
         q.normalization = "MAX";
         q.dbTransform = "Y";
         q.lowerCutoffDb = 1e-30f;
         q.contourSpacing = 1e10f;
       },
       "CONTOUR SPACE TOO LARGE"},
      {"real x", [](ParameterSet& q) { q.reducedRateX = 3e38f; }, "REAL X RANGE BEYOND SINGLE PRECISION"},
      {"real y", [](ParameterSet& q) { q.reducedRateY = -3e38f; }, "REAL Y RANGE BEYOND SINGLE PRECISION"},
      {"real values fit",
       [](ParameterSet& q) {
         q.reducedRateX = 1.5e38f;
         q.realY0 = 3.4e38f;
       },
       std::nullopt},
  };
  const ParameterSet start = p;
  for (const Case& c : cases) {
    p = start;
    c.change(p);
    const ParameterSet chosen = p;
    for (const char* ext : {".XYA", ".XYC", ".XYB", ".XY", ".PKA", ".PKC", ".PKB"})
      fs::remove(std::string("RUN") + ext);
    EXPECT_EQ(run(), c.message) << c.name;
    EXPECT_EQ(p.heightFactor, chosen.heightFactor) << c.name;
    for (const char* ext : {".XYA", ".XYC", ".XYB", ".XY"}) {
      const std::string file = std::string("RUN") + ext;
      if (c.message || chosen.runMode == "M") {
        EXPECT_FALSE(fs::exists(file)) << c.name << " " << file;
        continue;
      }
      const std::string bytes = kolven::testing::readBytes(file);
      EXPECT_EQ(bytes.find("INF"), std::string::npos) << c.name << " " << file;
      EXPECT_EQ(bytes.find("NAN"), std::string::npos) << c.name << " " << file;
    }
  }
}

// The files' commits run behind the figures. Here they are held back until
// the run reaches its third figure, so that the first four files stand queued;
// a file named to fail finds a directory in the way when its turn comes.
class HeldCommits {
 public:
  explicit HeldCommits(std::string failing) : failing_(std::move(failing)) {
    platform::setBeforeEachCommit([this](const std::string& target) {
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; });
      if (fs::path(target).filename() == failing_) fs::create_directories(target + "/in the way");
    });
  }
  ~HeldCommits() { platform::setBeforeEachCommit({}); }
  void release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }

 private:
  std::string failing_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

// The outcome of a run with reports: its message, "stopped" or "made"; the
// files reported as written, in order.
struct ReportedRun {
  std::string outcome;
  std::vector<std::string> written;
};

ReportedRun runReporting(ParameterSet& p, LastRun& driver, const std::function<void(FigureKind)>& figureStarts) {
  ReportedRun r;
  RunReports reports;
  reports.figureStarts = figureStarts;
  reports.fileWritten = [&](const std::string& name, int64_t) { r.written.push_back(name); };
  try {
    startRun(p, driver, reports);
    r.outcome = "made";
  } catch (const RunFailure& f) {
    r.outcome = f.message;
  } catch (const platform::StopSignal&) {
    r.outcome = "stopped";
  }
  return r;
}

std::set<std::string> entriesHere() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

TEST_F(Driver, ACommitFailingBehindTheRunFailsItAndNoLaterFileTakesItsName) {
  for (const char* name : {"RUN.PKC", "RUN.XYB", "RUN.PKB", "RUN.XY"}) kolven::testing::writeBytes(name, "old");
  HeldCommits held("RUN.XYC");
  const ReportedRun r = runReporting(p, driver, [&](FigureKind kind) {
    if (kind == FigureKind::HalfSize) held.release();
  });
  EXPECT_EQ(r.outcome, "CANNOT WRITE RUN.XYC");
  EXPECT_EQ(r.written, (std::vector<std::string>{"RUN.XYA", "RUN.PKA"}));
  expectUserSettings();
  EXPECT_TRUE(screenIsBlank());
  EXPECT_EQ(lines("RUN.XYA").size(), 39u);
  EXPECT_EQ(lines("RUN.PKA").size(), 444u);
  EXPECT_TRUE(fs::is_directory("RUN.XYC"));
  for (const char* name : {"RUN.PKC", "RUN.XYB", "RUN.PKB", "RUN.XY"})
    EXPECT_EQ(kolven::testing::readBytes(name), "old") << name;
  EXPECT_EQ(entriesHere(), (std::set<std::string>{"GRID.DAT", "RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC", "RUN.XYB",
                                                  "RUN.PKB", "RUN.XY"}));
}

// F10 in the third figure: what was queued goes under its names first, then
// the open file with the lines written so far; when a queued commit failed,
// that failure is what the run reports, and nothing after it stays.
struct StopInTheThirdFigure : platform::ScriptedPresenter {
  const LastRun* driver = nullptr;
  HeldCommits* held = nullptr;
  void checkStop(platform::Machine&) override {
    if (driver->figureKind != FigureKind::HalfSize) return;
    held->release();
    throw platform::StopSignal{};
  }
};

TEST_F(Driver, StopWhileCommitsStandQueued) {
  p.hiddenLine = "Y";
  struct Case {
    const char* failing;
    const char* outcome;
    std::vector<std::string> written;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"",
       "stopped",
       {"RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC"},
       {"GRID.DAT", "RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC", "RUN.XYB"}},
      {"RUN.XYA", "CANNOT WRITE RUN.XYA", {}, {"GRID.DAT", "RUN.XYA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename() != "GRID.DAT") fs::remove_all(e.path());
    driver = LastRun{};
    HeldCommits held(c.failing);
    StopInTheThirdFigure stopper;
    stopper.driver = &driver;
    stopper.held = &held;
    machine.presenter = &stopper;
    const ReportedRun r = runReporting(p, driver, {});
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.written, c.written);
    expectUserSettings();
    EXPECT_EQ(entriesHere(), c.left);
    if (c.left.count("RUN.XYB")) {
      EXPECT_EQ(lines("RUN.PKC").size(), 444u);
      const std::vector<std::string> kept = lines("RUN.XYB");
      ASSERT_GE(kept.size(), 3u);
      EXPECT_EQ(kept[0], plotRange());
    }
  }
}

}  // namespace
}  // namespace kolven

namespace kolven {
namespace {

// A ridge in front of a hill, seen low: many segments behind it are cut.
void writeRidge(const char* name, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double ridge = 3 * std::exp(-(j - n * 0.3) * (j - n * 0.3) / 4.0);
      const double hill = 2 * std::exp(-((i - n * 0.5) * (i - n * 0.5) + (j - n * 0.75) * (j - n * 0.75)) / 10.0);
      text += std::to_string(ridge + hill) + " ";
    }
    text += "\r\n";
  }
  kolven::testing::writeBytes(name, text);
}

TEST_F(Driver, PicturesGetTheOutlineTrimmingWhileTheFilesKeepTheirs) {
  writeRidge("RIDGE.DAT", 16);
  p.dataFileName = "RIDGE.DAT";
  p.nx = p.ny = 16;
  p.hiddenLine = "Y";
  p.elevationDeg = 12;
  p.heightFactor = 3;
  // The point lines of the wireframe's segments, as a line-data file holds them.
  auto wireLines = [](const CollectedSegments& c) {
    PointLines lines;
    for (const FigureSegment& s : c.segments)
      if (s.role == SegmentRole::Wire) lines.segment(s.a.u, s.a.v, s.b.u, s.b.v);
    return std::string(lines.bytes());
  };
  auto afterHeader = [](const std::string& file) {
    size_t at = 0;
    for (int k = 0; k < 3; ++k) at = file.find("\r\n", at) + 2;
    return file.substr(at);
  };
  auto runWith = [&](Trim trim, CollectedSegments* pictures, int exactBelow) {
    RunOutputs outputs;
    outputs.screen = false;
    outputs.trim = trim;
    outputs.figures = {FigureKind::Wireframe};
    if (pictures) outputs.figureSinks.push_back(pictures);
    outputs.exactForOthersBelow = exactBelow;
    startRun(p, driver, {}, outputs);
    return kolven::testing::readBytes("RUN.XYA");
  };

  const std::string exactFile = runWith(Trim::Exact, nullptr, 0);
  const std::string plainFile = runWith(Trim::File, nullptr, 0);
  ASSERT_NE(exactFile, plainFile) << "the grid must show the two trimmings apart";

  CollectedSegments pictures;
  EXPECT_EQ(runWith(Trim::File, &pictures, 1000), plainFile) << "the file keeps its trimming";
  EXPECT_EQ(wireLines(pictures), afterHeader(exactFile)) << "the pictures are trimmed to the outline";

  // On a grid as dense as the picture's pixels the pictures take the files' trimming.
  CollectedSegments dense;
  EXPECT_EQ(runWith(Trim::File, &dense, 16), plainFile);
  EXPECT_EQ(wireLines(dense), afterHeader(plainFile));
}

}  // namespace
}  // namespace kolven
