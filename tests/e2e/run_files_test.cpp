// Whole runs of the real program, headless, compared with golden files.
// KOLVEN_UPDATE_GOLDEN=1 in the environment writes the golden files anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/golden_runs.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

using kolven::testing::readBytes;
using kolven::testing::writeBytes;

const char* kGrid = kolven::testing::kGoldenGrid;
// Picks RUN1.CFG with the chooser, reads it and starts the run.
const char* kStartRun = "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}";
// An overview with hidden lines and decibel contour labels.
const char* kOverviewCfg =
    "\"GRID.DAT\",\"RUN\",4,5,1,1,\"N\",\"Y\",40,1.5,30,30,5,\"M\",\"Y\"\r\n"
    "\"Y AXIS\",\"X AXIS\",1,1,0,0\r\n";

struct Case {
  const char* name;  // golden directory tests/e2e/golden/<name>
  std::string data;  // GRID.DAT
  std::string cfg;   // RUN1.CFG
  std::string keys;  // key script
  bool screen;       // compare the screen text too
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Run : public ::testing::TestWithParam<Case> {
 protected:
  kolven::testing::ScratchDirectory scratch_{"run"};
  const fs::path dir_ = scratch_.path();
};

TEST_P(Run, WritesExactlyTheGoldenFiles) {
  const Case& c = GetParam();
  writeBytes(dir_ / "GRID.DAT", c.data);
  writeBytes(dir_ / "RUN1.CFG", c.cfg);
  writeBytes(dir_ / "keys.txt", c.keys);
  ASSERT_EQ(kolven::testing::runProgram(dir_, "--keys keys.txt --today 2026-01-01 --screen-text screen.txt"), 0);

  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    if (name == "GRID.DAT" || name == "RUN1.CFG" || name == "keys.txt") continue;
    if (name == "screen.txt" && !c.screen) continue;
    written.insert(name);
  }

  const fs::path golden = kolven::testing::goldenPath(c.name);
  if (std::getenv("KOLVEN_UPDATE_GOLDEN")) {
    fs::remove_all(golden);
    fs::create_directories(golden);
    for (const std::string& name : written) fs::copy_file(dir_ / name, golden / name);
    GTEST_SKIP() << "golden files written to " << golden;
  }

  std::set<std::string> expected;
  for (const auto& entry : fs::directory_iterator(golden)) expected.insert(entry.path().filename().string());
  EXPECT_EQ(written, expected);
  for (const std::string& name : expected) {
    if (!written.count(name)) continue;
    const std::string want = readBytes(golden / name), got = readBytes(dir_ / name);
    if (want == got) continue;
    // Point at the first line that differs.
    size_t at = std::mismatch(want.begin(), want.end(), got.begin(), got.end()).first - want.begin();
    size_t line = size_t(std::count(want.begin(), want.begin() + long(at), '\n')) + 1;
    ADD_FAILURE() << name << " differs from its golden file at line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Run,
    ::testing::Values(
        // File-making run without hidden lines: the four line-data files and three parameter files.
        Case{"run_files", kGrid, kolven::testing::kRunFilesCfg, std::string(kStartRun) + "Q{Enter}", false},
        // Hidden lines, decibels to the cut-off, steps leaving a remainder, real axis scales.
        Case{"run_hidden_db", kolven::testing::kHiddenDbGrid, kolven::testing::kHiddenDbCfg,
             std::string(kStartRun) + "Q{Enter}", false},
        // Overview, then the copy layout; the script ends at the copy pause, so the screen stays.
        Case{"run_overview", kGrid, kOverviewCfg, std::string(kStartRun) + "y{Enter}", true},
        // An output directory that does not exist: the message on the menu, nothing written.
        Case{"run_unwritable", kGrid,
             "\"GRID.DAT\",\"NODIR\\RUN\",4,5,1,1,\"N\",\"N\",0,1,30,30,1,\"S\",\"N\"\r\n"
             "\"Y AXIS\",\"X AXIS\",1,1,0,0\r\n",
             kStartRun, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The copy round of an overview, one screen for each step: the question, Y and
// the pause of the taller layout, the hard copy and Enter, the question again
// (once more after a refused answer), N and the menu. The script ends at each
// step, so the screen is left as that step shows it.
TEST(CopyRound, EveryStepShowsItsGoldenScreen) {
  struct Step {
    const char* keys;    // after the run's start
    const char* screen;  // golden file in tests/e2e/golden/copy_round
    bool hardCopy;
  };
  // {Esc} waits at the head of the script until the pause reads it, so the
  // {PrtSc} behind it copies the pause screen and not the drawing before it.
  const Step steps[] = {
      {"", "question.txt", false},
      {"y{Enter}{Esc}{PrtSc}", "pause.txt", true},
      {"y{Enter}{Esc}{PrtSc}{Enter}", "question_again.txt", true},
      {"y{Enter}{Esc}{PrtSc}{Enter}x{Enter}", "question_again.txt", true},
      {"y{Enter}{Esc}{PrtSc}{Enter}n{Enter}", "menu.txt", true},
  };
  const fs::path golden = kolven::testing::goldenPath("copy_round");
  const bool update = std::getenv("KOLVEN_UPDATE_GOLDEN") != nullptr;
  std::string pausePicture;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    kolven::testing::ScratchDirectory scratch{"copy"};
    const fs::path dir = scratch.path();
    writeBytes(dir / "GRID.DAT", kGrid);
    writeBytes(dir / "RUN1.CFG", kOverviewCfg);
    writeBytes(dir / "keys.txt", std::string(kStartRun) + step.keys);
    ASSERT_EQ(kolven::testing::runProgram(
                  dir, "--keys keys.txt --today 2026-01-01 --screen-text screen.txt --screenshot screen.png"),
              0);
    if (update) {
      fs::create_directories(golden);
      writeBytes(golden / step.screen, readBytes(dir / "screen.txt"));
    }
    EXPECT_EQ(readBytes(dir / "screen.txt"), readBytes(golden / step.screen));
    if (std::string(step.screen) == "pause.txt") {
      pausePicture = readBytes(dir / "screen.png");
      ASSERT_FALSE(pausePicture.empty());
    }

    // The one hard copy is a picture of the pause screen.
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with("kolven-")) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), step.hardCopy ? 1u : 0u);
    if (step.hardCopy) {
      EXPECT_EQ(readBytes(copies.front()), pausePicture);
    }
  }
}

}  // namespace
