// Batch runs as scripts use them: settings from the command line, a grid
// alone, standard input and pipes, data beside the parameter file, calls that
// would write one file twice, paths on standard output and JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/golden_runs.h"
#include "support/crlf_lines.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using kolven::testing::lfLines;
using kolven::testing::readBytes;
using kolven::testing::writeBytes;

const std::vector<std::string> kExtensions = {"XYA", "PKA", "XYC", "PKC", "XYB", "PKB", "XY"};

// The cfg text with one item of the first record replaced (items counted from 0).
std::string withItem(const std::string& cfg, int item, const std::string& value) {
  size_t start = 0;
  for (int k = 0; k < item; ++k) start = cfg.find(',', start) + 1;
  const size_t end = cfg.find_first_of(",\r", start);
  return cfg.substr(0, start) + value + cfg.substr(end);
}

// The seven files of base in dir, by extension; missing ones are absent.
std::map<std::string, std::string> runFiles(const fs::path& dir, const std::string& base) {
  std::map<std::string, std::string> files;
  for (const std::string& ext : kExtensions)
    if (fs::exists(dir / (base + "." + ext))) files[ext] = readBytes(dir / (base + "." + ext));
  return files;
}

// Every name in dir and below it, relative to dir.
std::set<std::string> tree(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

int64_t lineCount(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\n'); }

struct BatchScripting : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"scripting"};
  const fs::path dir = scratch.path();
  // Standard output in out.txt, standard error in err.txt (both in dir).
  int run(const fs::path& where, const std::string& args, const std::string& input = "</dev/null") {
    return kolven::testing::runProgram(
        where, args + " " + input + " >'" + (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'");
  }
  std::string out() { return readBytes(dir / "out.txt"); }
  std::string err() { return readBytes(dir / "err.txt"); }
  // The files of a batch run of the cfg text in a directory of its own.
  std::map<std::string, std::string> reference(const std::string& cfg, const std::string& data) {
    const fs::path here = dir / "reference";
    fs::create_directories(here);
    writeBytes(here / "GRID.DAT", data);
    writeBytes(here / "REF.CFG", cfg);
    EXPECT_EQ(run(here, "--batch REF.CFG"), 0) << err();
    return runFiles(here, "RUN");
  }
};

TEST_F(BatchScripting, DataIsFoundBesideTheParameterFileThenInTheCurrentDirectory) {
  const auto wanted = reference(kolven::testing::kHiddenDbCfg, kolven::testing::kHiddenDbGrid);
  ASSERT_EQ(wanted.size(), kExtensions.size());
  fs::create_directories(dir / "work/sub");
  writeBytes(dir / "work/sub/RUN1.CFG", kolven::testing::kHiddenDbCfg);

  // Not beside it and not here: both places named.
  EXPECT_EQ(run(dir / "work", "--batch sub/RUN1.CFG"), 1);
  EXPECT_EQ(err(),
            "kolven: sub/RUN1.CFG: NO FILE: GRID.DAT (looked for as sub/GRID.DAT beside the parameter file "
            "and in the current directory)\n");
  // In the current directory only: found there, as before.
  writeBytes(dir / "work/GRID.DAT", kolven::testing::kHiddenDbGrid);
  ASSERT_EQ(run(dir / "work", "--batch sub/RUN1.CFG"), 0) << err();
  EXPECT_EQ(runFiles(dir / "work", "RUN"), wanted);
  // Beside it (its name in another case) comes first: the grid here is another.
  writeBytes(dir / "work/GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "work/sub/grid.dat", kolven::testing::kHiddenDbGrid);
  for (const std::string& ext : kExtensions) fs::remove(dir / "work" / ("RUN." + ext));
  ASSERT_EQ(run(dir / "work", "--batch sub/RUN1.CFG"), 0) << err();
  EXPECT_EQ(runFiles(dir / "work", "RUN"), wanted);
}

TEST_F(BatchScripting, SetChangesItemsByKeyOrNameAndSaveCfgWritesWhatTheMenuSaves) {
  std::string changed = withItem(kolven::testing::kHiddenDbCfg, 10, "60");  // azimuth
  changed = withItem(changed, 14, "\"N\"");                                 // hidden lines
  const auto wanted = reference(changed, kolven::testing::kHiddenDbGrid);
  ASSERT_EQ(wanted.size(), kExtensions.size());
  ASSERT_NE(wanted, reference(kolven::testing::kHiddenDbCfg, kolven::testing::kHiddenDbGrid));
  writeBytes(dir / "GRID.DAT", kolven::testing::kHiddenDbGrid);
  writeBytes(dir / "RUN1.CFG", kolven::testing::kHiddenDbCfg);

  for (const char* sets :
       {"--set C=60 --set G=n", "--set azimuth=60 --set HIDDEN=N", "--set c=1 --set Hidden=n --set c=60"}) {
    SCOPED_TRACE(sets);
    ASSERT_EQ(run(dir, std::string("--batch RUN1.CFG ") + sets), 0) << err();
    EXPECT_EQ(runFiles(dir, "RUN"), wanted);
  }

  // The settings used, saved: the bytes the menu's item H writes after the same changes.
  writeBytes(dir / "keys.txt",
             "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}C{Enter}60{Enter}G{Enter}N{Enter}"
             "H{Enter}MENU.CFG{Enter}Q{Enter}");
  ASSERT_EQ(run(dir, "--keys keys.txt"), 0) << err();
  ASSERT_EQ(run(dir, "--batch RUN1.CFG --set C=60 --set G=N --save-cfg saved.cfg"), 0) << err();
  EXPECT_EQ(readBytes(dir / "saved.cfg"), readBytes(dir / "MENU.CFG"));
  EXPECT_EQ(lfLines(out()).at(0), "saved.cfg  2 lines");
}

TEST_F(BatchScripting, AValueTheMenuRefusesEndsTheCallBeforeAnyRun) {
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "RUN1.CFG", kolven::testing::kRunFilesCfg);
  struct Case {
    const char* set;
    const char* message;
  };
  for (const Case& c : {
           Case{"G=X", "--set: G=X: item G (Hidden line (Y/N)) takes Y or N"},
           Case{"normalization=Y", "--set: normalization=Y: item 8 (Normalization (N/MAX)) takes N or MAX"},
           Case{"nx=40000", "--set: nx=40000: item 5 (Data number (X-axis)) takes a whole number from -32768 to 32767"},
           Case{"azimuth=1e39", "--set: azimuth=1e39: item C (Azimuth (Deg)) takes a number within single precision"},
           Case{"title_y=a\"b",
                "--set: title_y=a\"b: item J (Title name (Y-axis)) takes a text without a double quote"},
           Case{"0=OTHER.CFG", "--set: no menu item of the parameter file is called 0"},
           Case{"speed=3", "--set: no menu item of the parameter file is called speed"},
           Case{"azimuth", "--set: wants ITEM=VALUE: azimuth"},
       }) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(run(dir, std::string("--batch RUN1.CFG --set '") + c.set + "'"), 2);
    EXPECT_EQ(err(), "kolven: " + std::string(c.message) + " (see --help)\n");
    EXPECT_EQ(out(), "");
    EXPECT_TRUE(runFiles(dir, "RUN").empty());
  }
}

TEST_F(BatchScripting, AGridAloneRunsWithTheBaseNameOfItsOwnName) {
  // What the grid's run must equal: the settings a grid alone starts with, with the sizes and view set.
  const std::string cfg = "\"GRID.DAT\",\"RUN\",5,5,1,1,\"N\",\"N\",0,0.8,45,35,0.5,\"S\",\"Y\"\r\n";
  const auto wanted = reference(cfg, kolven::testing::kHiddenDbGrid);
  ASSERT_EQ(wanted.size(), kExtensions.size());
  fs::create_directories(dir / "data");
  writeBytes(dir / "data/Surface.dat", kolven::testing::kHiddenDbGrid);
  ASSERT_EQ(run(dir,
                "--batch data/SURFACE.DAT --set ny=5 --set nx=5 --set height_factor=0.8 --set azimuth=45 "
                "--set elevation=35 --set contour_space=0.5"),
            0)
      << err();
  const auto made = runFiles(dir, "Surface");
  ASSERT_EQ(made.size(), kExtensions.size());
  // The line-data files name themselves inside the plotting-parameter files.
  for (const auto& [ext, bytes] : wanted) {
    std::string renamed = bytes;
    for (size_t at; (at = renamed.find("RUN.XY")) != std::string::npos;) renamed.replace(at, 3, "Surface");
    EXPECT_EQ(made.at(ext), renamed) << ext;
  }
  // Unless set, the height factor and contour space fit the heights (-1 to 4 over 4 grid steps):
  // round numbers near a third of the long side over the span, and a fifteenth of the span.
  ASSERT_EQ(run(dir, "--batch data/SURFACE.DAT --set ny=5 --set nx=5 --set azimuth=45 --save-cfg fit.cfg"), 0) << err();
  EXPECT_EQ(lfLines(readBytes(dir / "fit.cfg")).at(0),
            "\"data/SURFACE.DAT\",\"Surface\",5,5,1,1,\"N\",\"N\",0,.2,45,30,.2,\"S\",\"Y\"\r");
  // Without its sizes the grid cannot be read; the message says how to give them.
  EXPECT_EQ(run(dir, "--batch data/SURFACE.DAT"), 1);
  EXPECT_EQ(err(),
            "kolven: data/SURFACE.DAT: DATA NUMBER MUST BE 1 OR MORE (give the grid's sizes with --set nx=N "
            "--set ny=N)\n");
}

TEST_F(BatchScripting, StandardInputAndPipesGivenByNameAreParameterFiles) {
  const auto wanted = reference(kolven::testing::kRunFilesCfg, kolven::testing::kGoldenGrid);
  ASSERT_EQ(wanted.size(), kExtensions.size());
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "cfg.txt", kolven::testing::kRunFilesCfg);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* args;
    const char* input;
  };
  for (const Case& c : {Case{"--batch -", "<cfg.txt"}, Case{"--batch /dev/stdin", "<cfg.txt"},
                        Case{"--batch /dev/stdin", "< <(cat cfg.txt)"}, Case{"--batch fifo", "</dev/null"}}) {
    SCOPED_TRACE(std::string(c.args) + " " + c.input);
    for (const std::string& ext : kExtensions) fs::remove(dir / ("RUN." + ext));
    // The fifo's writer waits for the program to open it.
    const std::string writer = std::string(c.args) == "--batch fifo" ? "(cat cfg.txt >fifo &) && " : "";
    const std::string command = "bash -c \"" + writer + "'" KOLVEN_BINARY "' " + c.args + " " + c.input + "\"";
    ASSERT_EQ(kolven::testing::runProgram(dir, "--version >/dev/null && " + command + " >out.txt 2>err.txt"), 0)
        << err();
    EXPECT_EQ(runFiles(dir, "RUN"), wanted);
  }
  // A stream has no name to take a base name from.
  writeBytes(dir / "cfg.txt", withItem(kolven::testing::kRunFilesCfg, 1, "\"\""));
  EXPECT_EQ(run(dir, "--batch -", "<cfg.txt"), 1);
  EXPECT_EQ(err(), "kolven: -: PK-FILES NEED A NAME\n");
  ASSERT_EQ(run(dir, "--batch - --base piped", "<cfg.txt"), 0) << err();
  EXPECT_EQ(runFiles(dir, "PIPED").size(), kExtensions.size());
}

TEST_F(BatchScripting, FiguresAndPicturesOnlyWriteExactlyTheirFiles) {
  writeBytes(dir / "GRID.DAT", kolven::testing::kHiddenDbGrid);
  writeBytes(dir / "RUN1.CFG", kolven::testing::kHiddenDbCfg);
  fs::create_directories(dir / "all");
  ASSERT_EQ(run(dir, "--batch RUN1.CFG --outdir all --svg --today 2026-01-01"), 0) << err();
  struct Case {
    const char* args;
    std::set<std::string> files;
  };
  for (const Case& c : {
           Case{"--figures DC,GC", {"RUN.XYB", "RUN.PKB", "RUN.XY"}},
           Case{"--figures gc,D", {"RUN.XYA", "RUN.PKA", "RUN.XY"}},
           Case{"--figures C --svg", {"RUN.XYC", "RUN.XYC.svg", "RUN.PKC"}},
           Case{"--pictures-only --svg", {"RUN.XYA.svg", "RUN.XYC.svg", "RUN.XYB.svg", "RUN.XY.svg"}},
           Case{"--pictures-only --svg --figures DC", {"RUN.XYB.svg"}},
       }) {
    SCOPED_TRACE(c.args);
    fs::remove_all(dir / "some");
    ASSERT_EQ(run(dir, std::string("--batch RUN1.CFG --outdir some --today 2026-01-01 ") + c.args), 0) << err();
    // Exactly these files, each as the run of all figures made it, each named on standard output.
    EXPECT_EQ(tree(dir / "some"), c.files);
    for (const std::string& name : c.files)
      EXPECT_EQ(readBytes(dir / "some" / name), readBytes(dir / "all" / name)) << name;
    std::set<std::string> said;
    for (const std::string& line : lfLines(out())) said.insert(line.substr(0, line.find("  ")));
    std::set<std::string> want;
    for (const std::string& name : c.files) want.insert("some/" + name);
    EXPECT_EQ(said, want);
  }
}

TEST_F(BatchScripting, RunsThatWouldWriteOneFileTwiceAreRefusedBeforeAnyIsWritten) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  for (const char* sub : {"a", "b"}) {
    writeBytes(dir / sub / "GRID.DAT", kolven::testing::kGoldenGrid);
    writeBytes(dir / sub / "RUN1.CFG", kolven::testing::kRunFilesCfg);
  }
  writeBytes(dir / "c.cfg", withItem(kolven::testing::kRunFilesCfg, 1, "\"OTHER\""));
  writeBytes(dir / "d.cfg", withItem(kolven::testing::kRunFilesCfg, 1, "\"./RUN\""));
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  const auto before = tree(dir);
  struct Case {
    const char* args;
    const char* message;
  };
  for (const Case& c : {
           Case{"--batch a/RUN1.CFG b/RUN1.CFG", "a/RUN1.CFG and b/RUN1.CFG would both write RUN.XYA"},
           Case{"--batch a/RUN1.CFG c.cfg --set base=run --outdir new",
                "a/RUN1.CFG and c.cfg would both write new/RUN.XYA"},
           Case{"--batch d.cfg a/RUN1.CFG --outdir new --png", "d.cfg and a/RUN1.CFG would both write new/./RUN.XYA"},
           Case{"--batch a/RUN1.CFG --save-cfg RUN.PKA", "a/RUN1.CFG would write RUN.PKA twice"},
       }) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(dir, c.args), 2);
    EXPECT_EQ(err(), "kolven: " + std::string(c.message) + "; nothing written\n");
    EXPECT_EQ(out(), "");
    std::set<std::string> now = tree(dir);
    now.erase("out.txt");
    now.erase("err.txt");
    EXPECT_EQ(now, before);
  }
  // Other base names: both go through.
  ASSERT_EQ(run(dir, "--batch a/RUN1.CFG c.cfg"), 0) << err();
  EXPECT_EQ(runFiles(dir, "RUN").size(), kExtensions.size());
  EXPECT_EQ(runFiles(dir, "OTHER").size(), kExtensions.size());
}

TEST_F(BatchScripting, StandardOutputNamesEachPathOrOneJsonObjectPerFileOrNothing) {
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "RUN1.CFG", kolven::testing::kRunFilesCfg);
  fs::create_directories(dir / "Out");
  ASSERT_EQ(run(dir, "--batch RUN1.CFG --outdir out --svg --json --save-cfg used.cfg"), 0) << err();
  // Each object read back by a JSON reader: path, kind, lines and bytes as on disk.
  writeBytes(dir / "read.py",
             "import json, sys\n"
             "for line in open(sys.argv[1]):\n"
             "    o = json.loads(line)\n"
             "    assert sorted(o) == ['bytes', 'kind', 'lines', 'path'], o\n"
             "    print(o['path'], o['kind'], o['lines'], o['bytes'])\n");
  ASSERT_EQ(kolven::testing::runProgram(dir, "--version >/dev/null && python3 read.py out.txt >read.txt 2>&1"), 0)
      << readBytes(dir / "read.txt");
  std::vector<std::string> want = {"used.cfg parameter-file 2 " + std::to_string(fs::file_size(dir / "used.cfg"))};
  for (const std::string& ext : kExtensions) {
    const std::string path = "Out/RUN." + ext;
    const std::string bytes = readBytes(dir / path);
    const bool lineData = ext.starts_with("XY");
    want.push_back(path + (lineData ? " line-data " : " plot-parameters ") + std::to_string(lineCount(bytes)) + " " +
                   std::to_string(bytes.size()));
    if (lineData) want.push_back(path + ".svg picture None " + std::to_string(fs::file_size(dir / (path + ".svg"))));
  }
  EXPECT_EQ(lfLines(readBytes(dir / "read.txt")), want);

  // Quiet: nothing but errors.
  ASSERT_EQ(run(dir, "--batch RUN1.CFG --quiet"), 0) << err();
  EXPECT_EQ(out(), "");
  EXPECT_EQ(runFiles(dir, "RUN").size(), kExtensions.size());
  EXPECT_EQ(run(dir, "--batch RUN1.CFG MISSING.CFG --quiet"), 1);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err(), "kolven: MISSING.CFG: NO FILE: MISSING.CFG\n");
}

TEST_F(BatchScripting, DirectoriesOfOutputNamesAreFoundWithoutRegardToCase) {
  writeBytes(dir / "GRID.DAT", kolven::testing::kGoldenGrid);
  writeBytes(dir / "RUN1.CFG", kolven::testing::kRunFilesCfg);
  // Two directories whose names differ in case only: the one spelt as typed is taken.
  fs::create_directories(dir / "Out/sub");
  fs::create_directories(dir / "Out/SUB");
  ASSERT_EQ(run(dir, "--batch RUN1.CFG --outdir OUT --base sub/run"), 0) << err();
  EXPECT_EQ(runFiles(dir / "Out/sub", "RUN").size(), kExtensions.size());
  EXPECT_TRUE(runFiles(dir / "Out/SUB", "RUN").empty());
  EXPECT_TRUE(lfLines(out()).at(0).starts_with("Out/sub/RUN.XYA  ")) << out();
  // A directory in another case only: found.
  fs::create_directories(dir / "Mixed");
  ASSERT_EQ(run(dir, "--batch RUN1.CFG --base mixed/run"), 0) << err();
  EXPECT_EQ(runFiles(dir / "Mixed", "RUN").size(), kExtensions.size());

  // The menu's item 3 alike: the base name stored with its directory as typed.
  const auto batchMade = runFiles(dir / "Out/sub", "RUN");
  fs::create_directories(dir / "sub");
  fs::create_directories(dir / "SUB");
  writeBytes(dir / "keys.txt", "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}3{Enter}sub/run{Enter}I{Enter}Q{Enter}");
  ASSERT_EQ(run(dir, "--keys keys.txt"), 0) << err();
  const auto menuMade = runFiles(dir / "sub", "RUN");
  EXPECT_EQ(menuMade.size(), kExtensions.size());
  EXPECT_TRUE(runFiles(dir / "SUB", "RUN").empty());
  EXPECT_EQ(menuMade, batchMade);
}

}  // namespace
