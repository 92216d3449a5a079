// Batch runs of the real program: the same files as the menu's run, one line
// per file on standard output, the menu's messages and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/golden_runs.h"
#include "support/crlf_lines.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using kolven::testing::readBytes;
using kolven::testing::writeBytes;

// Each test writes a grid and a parameter file into a scratch directory, starts the program there
// as a child process, and judges it by exit status, by the files it leaves and by the captured
// out.txt and err.txt. Expected files come from the golden directories, or from menuFiles, which
// plays kStartRun through --keys in a subdirectory. outputFiles gathers a directory's results into
// a map, so comparing two maps catches extra and missing files as well as differing bytes. Another
// run in the same directory overwrites out.txt and err.txt, so they must be read before it.
const char* kStartRun = "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}Q{Enter}";
// The order matters where standard output is compared line by line; elsewhere the size alone
// serves as the number of files a complete run makes.
const std::vector<std::string> kMadeInOrder = {"XYA", "PKA", "XYC", "PKC", "XYB", "PKB", "XY"};

// Every file in dir whose name starts with the base name and a dot, by name.
std::map<std::string, std::string> outputFiles(const fs::path& dir, const std::string& base) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The dot keeps RUN1.CFG and RUN2.XYA out of the results for RUN. A parameter file that shares
    // the base name does match, so Run1 also collects Run1.cfg and the caller has to erase it.
    if (name.starts_with(base + ".")) files[name] = readBytes(entry.path());
  }
  return files;
}

// The cfg text with its run mode and base name replaced.
std::string withRunMode(std::string cfg, const std::string& mode) {
  // The cfg must hold "S" between commas: if it is not found, replace throws std::out_of_range.
  // Only the first match changes, and an empty mode leaves "" in its place.
  const std::string from = ",\"S\",";
  cfg.replace(cfg.find(from), from.size(), ",\"" + mode + "\",");
  return cfg;
}

struct BatchRun : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"batch"};
  // Initialized from scratch, so it must stay declared after it.
  const fs::path dir = scratch.path();
  // The arguments are pasted into a shell command, so quoting in them counts: '' passes an empty
  // argument. Input is empty, and both captured streams are read back from the directory given as
  // where.
  int run(const fs::path& where, const std::string& args) {
    return kolven::testing::runProgram(where, args + " </dev/null >out.txt 2>err.txt");
  }
  // The files of the menu's file-making run of the cfg, in a directory of their own.
  // The script types RUN1.CFG, which finds the file without regard to case.
  std::map<std::string, std::string> menuFiles(const std::string& data, const std::string& dataName,
                                               const std::string& cfg, const std::string& base = "RUN",
                                               const std::string& cfgName = "RUN1.CFG") {
    const fs::path menu = dir / "menu";
    // The data name may carry a directory, as Data/grid.dat does; creating its parent also creates
    // the menu directory itself.
    fs::create_directories((menu / dataName).parent_path());
    writeBytes(menu / dataName, data);
    writeBytes(menu / cfgName, cfg);
    writeBytes(menu / "keys.txt", kStartRun);
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed run still returns
    // whatever files exist. Callers therefore check the size of the result before comparing with
    // it.
    EXPECT_EQ(kolven::testing::runProgram(menu, "--keys keys.txt </dev/null"), 0);
    return outputFiles(menu, base);
  }
};

TEST_F(BatchRun, MakesTheGoldenFilesAndSaysSoFileByFile) {
  struct Golden {
    const char* name;
    const char* data;
    const char* cfg;
  };
  for (const Golden& g : {Golden{"run_files", kolven::testing::kGoldenGrid, kolven::testing::kRunFilesCfg},
                          Golden{"run_hidden_db", kolven::testing::kHiddenDbGrid, kolven::testing::kHiddenDbCfg}}) {
    SCOPED_TRACE(g.name);
    // A directory for each case keeps the first run's RUN files out of the second's comparison.
    const fs::path here = dir / g.name;
    fs::create_directories(here);
    writeBytes(here / "GRID.DAT", g.data);
    writeBytes(here / "RUN1.CFG", g.cfg);
    ASSERT_EQ(run(here, "--batch RUN1.CFG"), 0);
    EXPECT_EQ(readBytes(here / "err.txt"), "");

    const auto made = outputFiles(here, "RUN");
    EXPECT_EQ(made, outputFiles(kolven::testing::goldenPath(g.name), "RUN"));
    // One line per file in the order made: its name and the lines it holds.
    const auto said = kolven::testing::lfLines(readBytes(here / "out.txt"));
    // Has to stop the test on a mismatch, because the loop below indexes kMadeInOrder by the lines
    // of out.txt.
    ASSERT_EQ(said.size(), kMadeInOrder.size());
    for (size_t k = 0; k < said.size(); ++k) {
      const std::string name = "RUN." + kMadeInOrder[k];
      const std::string& bytes = made.at(name);
      // A file with 12 newlines must be announced as its name, two spaces and "12 lines"; a last
      // line without a newline would not be counted.
      EXPECT_EQ(said[k], name + "  " + std::to_string(std::count(bytes.begin(), bytes.end(), '\n')) + " lines");
    }
  }
}

TEST_F(BatchRun, MakesTheMenusFilesWhateverTheRunModeAndFindsDataAsTheMenuDoes) {
  // Stored as typed on the original machine: backslash, upper case.
  std::string cfg = kolven::testing::kHiddenDbCfg;
  // The stored name becomes DATA\GRID.DAT while the disk holds Data/grid.dat, so both the
  // separator and the case have to be resolved for the run to find its data.
  cfg.replace(cfg.find("GRID.DAT"), 8, "DATA\\GRID.DAT");
  const auto wanted = menuFiles(kolven::testing::kHiddenDbGrid, "Data/grid.dat", cfg);
  ASSERT_EQ(wanted.size(), kMadeInOrder.size());
  fs::create_directories(dir / "Data");
  writeBytes(dir / "Data/grid.dat", kolven::testing::kHiddenDbGrid);
  // The expected files come from a cfg with run mode S, so another letter, an empty item and an
  // unknown one must all give the same bytes.
  for (const char* mode : {"M", "", "X"}) {
    SCOPED_TRACE(std::string("run mode '") + mode + "'");
    writeBytes(dir / "RUN1.CFG", withRunMode(cfg, mode));
    ASSERT_EQ(run(dir, "--batch RUN1.CFG"), 0) << readBytes(dir / "err.txt");
    EXPECT_EQ(outputFiles(dir, "RUN"), wanted);
    // Without this, files left by one mode could satisfy the comparison for the next.
    for (const auto& [name, bytes] : wanted) fs::remove(dir / name);
  }
}

TEST_F(BatchRun, OutputDirectoryAndBaseName) {
  std::string cfg = kolven::testing::kRunFilesCfg;
  // The expected files come from a cfg that itself says RUN2, while the batch run keeps RUN in its
  // cfg and gets the name from --base. Equal bytes show that the option acts like the stored item.
  cfg.replace(cfg.find("\"RUN\""), 5, "\"RUN2\"");
  const auto wanted = menuFiles(kolven::testing::kGoldenGrid, "GRID.DAT", cfg, "RUN2");
  ASSERT_EQ(wanted.size(), kMadeInOrder.size());
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "RUN1.CFG", kolven::testing::kRunFilesCfg);
  // The base name as item 3 takes it; the names inside the files stay those of the settings.
  ASSERT_EQ(run(dir, "--batch RUN1.CFG --outdir out/sub --base run2"), 0) << readBytes(dir / "err.txt");
  EXPECT_EQ(outputFiles(dir / "out/sub", "RUN2"), wanted);
  const auto said = kolven::testing::lfLines(readBytes(dir / "out.txt"));
  ASSERT_EQ(said.size(), kMadeInOrder.size());
  EXPECT_EQ(said[0], "out/sub/RUN2.XYA  " +
                         std::to_string(std::count(wanted.at("RUN2.XYA").begin(), wanted.at("RUN2.XYA").end(), '\n')) +
                         " lines");
  // The menu's RUN2 files lie in the menu subdirectory, which outputFiles does not enter, so a
  // match here could come only from the batch run ignoring --outdir.
  EXPECT_TRUE(outputFiles(dir, "RUN2").empty());
}

TEST_F(BatchRun, TrimExactChangesTheWireframesOnlyAsTheMenusRunDoes) {
  // The examples' ridge hides parts of the hills behind it.
  const fs::path examples = fs::path(KOLVEN_SOURCE_DIR) / "examples";
  for (const char* name : {"RIDGE.CFG", "RIDGE.DAT"}) fs::copy_file(examples / name, dir / name);
  // Separate output directories keep the two runs from overwriting each other.
  ASSERT_EQ(run(dir, "--batch RIDGE.CFG --outdir file"), 0) << readBytes(dir / "err.txt");
  ASSERT_EQ(run(dir, "--batch RIDGE.CFG --outdir exact --trim exact"), 0) << readBytes(dir / "err.txt");
  const auto specified = outputFiles(dir / "file", "RIDGE");
  const auto made = outputFiles(dir / "exact", "RIDGE");
  ASSERT_EQ(made.size(), kMadeInOrder.size());
  for (const char* same : {"RIDGE.XYC", "RIDGE.PKC", "RIDGE.XY"})
    EXPECT_TRUE(made.at(same) == specified.at(same)) << same;
  // The hidden lines run to the outline: the wireframes hold other pieces.
  for (const char* other : {"RIDGE.XYA", "RIDGE.XYB"}) EXPECT_FALSE(made.at(other) == specified.at(other)) << other;

  const fs::path menu = dir / "menu";
  fs::create_directories(menu);
  for (const char* name : {"RIDGE.CFG", "RIDGE.DAT"}) fs::copy_file(examples / name, menu / name);
  writeBytes(menu / "keys.txt", "0{Enter}RIDGE.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}");
  ASSERT_EQ(kolven::testing::runProgram(menu, "--keys keys.txt --trim exact </dev/null"), 0);
  // Not const, because the lookup below uses operator[]: a file the menu did not make reads as
  // empty and is reported by name instead of throwing. The map also holds RIDGE.CFG and RIDGE.DAT,
  // so it cannot be compared whole with made.
  auto byMenu = outputFiles(menu, "RIDGE");
  for (const auto& [name, bytes] : made) EXPECT_TRUE(byMenu[name] == bytes) << name << " differs from the menu's";

  EXPECT_EQ(run(dir, "--batch RIDGE.CFG --trim file"), 2);
  EXPECT_EQ(readBytes(dir / "err.txt"), "kolven: --trim: wants exact: file (see --help)\n");
}

TEST_F(BatchRun, AnEmptyBaseNameIsTheParameterFilesNameOnDisk) {
  std::string cfg = kolven::testing::kRunFilesCfg;
  cfg.replace(cfg.find("\"RUN\""), 5, "\"\"");
  // Item 0's file chooser gives the name as the directory holds it.
  auto wanted = menuFiles(kolven::testing::kGoldenGrid, "GRID.DAT", cfg, "Run1", "Run1.cfg");
  // Run1.cfg starts with the base name and a dot too, so it is dropped to leave just the files
  // made.
  wanted.erase("Run1.cfg");
  ASSERT_EQ(wanted.size(), kMadeInOrder.size());
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "Run1.cfg", cfg);
  // Typed as RUN1.CFG but stored as Run1.cfg: the outputs must follow the spelling on disk, giving
  // Run1.XYA and not RUN1.XYA.
  ASSERT_EQ(run(dir, "--batch RUN1.CFG"), 0) << readBytes(dir / "err.txt");
  auto made = outputFiles(dir, "Run1");
  made.erase("Run1.cfg");
  EXPECT_EQ(made, wanted);
  EXPECT_TRUE(kolven::testing::lfLines(readBytes(dir / "out.txt")).at(0).starts_with("Run1.XYA  "))
      << readBytes(dir / "out.txt");
}

TEST_F(BatchRun, AProgressBarOnlyOnATerminal) {
  writeBytes(dir / "GRID.DAT", kolven::testing::kHiddenDbGrid);
  writeBytes(dir / "RUN1.CFG", kolven::testing::kHiddenDbCfg);
  // script(1) gives the program a terminal; standard output goes to a file.
  const std::string command = "cd '" + dir.string() +
                              "' && script -qec \"'" KOLVEN_BINARY
                              "' --batch RUN1.CFG >made.txt\" terminal.txt >/dev/null 2>script.txt </dev/null";
  const int status = std::system(command.c_str());
  // Skips only when script reports that it could not get a pseudo-terminal; another failure goes
  // on to the assertion below and fails the test.
  if (status != 0 && readBytes(dir / "script.txt").find("pseudo-terminal") != std::string::npos)
    GTEST_SKIP() << "no terminal to be had here: " << readBytes(dir / "script.txt");
  ASSERT_EQ(status, 0) << readBytes(dir / "script.txt");
  const std::string terminal = readBytes(dir / "terminal.txt");
  EXPECT_NE(terminal.find("RUN1.CFG ["), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("% top view in real units"), std::string::npos) << terminal;
  // Seven lines and no more show that the bar stays out of standard output. That no bar appears
  // without a terminal is covered by the golden test, which expects an empty err.txt.
  EXPECT_EQ(kolven::testing::lfLines(readBytes(dir / "made.txt")).size(), kMadeInOrder.size());
}

TEST_F(BatchRun, RefusalsAndBadArguments) {
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "GOOD.CFG", kolven::testing::kRunFilesCfg);
  std::string shortData = kolven::testing::kRunFilesCfg;
  shortData.replace(shortData.find("GRID.DAT"), 8, "SHORT.DAT");
  // Three values against the 20 this cfg's grid needs, which gives the "3 OF 20" in the expected
  // message.
  writeBytes(dir / "SHORT.DAT", "1 2 3\r\n");
  writeBytes(dir / "SHORT.CFG", shortData);
  std::string noDirectory = kolven::testing::kRunFilesCfg;
  // No NODIR directory is created, so the first file, XYA, already fails; the message keeps the
  // backslash as stored.
  noDirectory.replace(noDirectory.find("\"RUN\""), 5, "\"NODIR\\RUN\"");
  writeBytes(dir / "NODIR.CFG", noDirectory);

  struct Case {
    std::string args;
    int status;
    std::string message;  // standard error, one line
  };
  // Status 1 stands for a parameter file whose run failed, 2 for a call refused as a whole.
  // Numbers are tried just outside their range, such as 399 and 8001 for 400 to 8000. GRID.DAT/out
  // cannot be made because GRID.DAT is a regular file.
  const std::vector<Case> cases = {
      {"--batch MISSING.CFG", 1, "kolven: MISSING.CFG: NO FILE: MISSING.CFG"},
      {"--batch SHORT.CFG", 1, "kolven: SHORT.CFG: DATA ENDS AFTER 3 OF 20 VALUES"},
      {"--batch NODIR.CFG", 1, "kolven: NODIR.CFG: CANNOT WRITE NODIR\\RUN.XYA"},
      // The worst status of several; the good one still makes its files.
      {"--batch MISSING.CFG GOOD.CFG", 1, "kolven: MISSING.CFG: NO FILE: MISSING.CFG"},
      {"--batch", 2, "kolven: --batch: 1 required CFG... missing (see --help)"},
      {"--overview over.png", 2, "kolven: --overview requires --batch (see --help)"},
      {"--batch GOOD.CFG --png-size 800", 2, "kolven: --png-size requires --png or a PNG --overview (see --help)"},
      {"--batch GOOD.CFG --overview over.txt", 2,
       "kolven: --overview: wants a name ending in .png, .svg or .pdf, or \"-\": over.txt (see --help)"},
      {"--batch GOOD.CFG --overview ''", 2,
       "kolven: --overview: wants a name ending in .png, .svg or .pdf, or \"-\": (see --help)"},
      {"--batch GOOD.CFG --overview-screen over.svg", 2,
       "kolven: --overview-screen: wants a name ending in .png, or \"-\": over.svg (see --help)"},
      {"--batch GOOD.CFG --png --dpi 49", 2, "kolven: --dpi: wants a whole number from 50 to 600: 49 (see --help)"},
      {"--batch GOOD.CFG --png --png-size 399", 2,
       "kolven: --png-size: wants a whole number from 400 to 8000: 399 (see --help)"},
      {"--batch GOOD.CFG --png --png-size 8001", 2,
       "kolven: --png-size: wants a whole number from 400 to 8000: 8001 (see --help)"},
      {"--batch GOOD.CFG --keys keys.txt", 2, "kolven: --keys excludes --batch (see --help)"},
      {"--batch GOOD.CFG SHORT.CFG --base X", 2, "kolven: --base and --overview take one parameter file (see --help)"},
      {"--batch GOOD.CFG --outdir GRID.DAT/out", 2, "kolven: cannot make the directory GRID.DAT/out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // outputFiles returns a map of its own, so removing files while looping over it is sound.
    for (const auto& [name, bytes] : outputFiles(dir, "RUN")) fs::remove(dir / name);
    EXPECT_EQ(run(dir, c.args), c.status);
    EXPECT_EQ(readBytes(dir / "err.txt"), c.message + "\n");
    // Lines on standard output are expected only when GOOD.CFG ran beside a failing file:
    // MISSING.CFG GOOD.CFG with status 1 gives seven, while GOOD.CFG with a bad option has status
    // 2 and gives none.
    const size_t made = c.args.find("GOOD.CFG") != std::string::npos && c.status == 1 ? kMadeInOrder.size() : 0;
    EXPECT_EQ(kolven::testing::lfLines(readBytes(dir / "out.txt")).size(), made);
  }
}

}  // namespace
