// Where a batch run's files go, and how its refusals name them: below
// --outdir and nowhere else, the base name from the parameter file's own
// name, and each message whole on standard error with the path as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/grid_text.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using kolven::testing::readBytes;
using kolven::testing::writeBytes;

std::string config(const std::string& base) {
  return "\"GRID.DAT\",\"" + base +
         "\",4,4,1,1,\"N\",\"N\",0,1.5,30,30,1,\"S\",\"N\"\r\n\"Y AXIS\",\"X AXIS\",1,1,0,0\r\n";
}

struct BatchPaths : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"paths"};
  const fs::path top = scratch.path();
  const fs::path work = top / "work";

  BatchPaths() {
    fs::create_directories(work);
    writeBytes(work / "GRID.DAT", kolven::testing::gridText(4));
  }
  int run(const std::string& args) { return kolven::testing::runProgram(work, args + " >out.txt 2>err.txt"); }
  std::string err() const { return readBytes(work / "err.txt"); }
  // Every line-data file anywhere below the scratch directory, by its path from there.
  std::vector<std::string> madeFiles() const {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(top))
      if (e.path().extension() == ".XYA") found.push_back(fs::relative(e.path(), top).string());
    return found;
  }
};

// With --outdir a base name that would leave the directory is refused before
// anything is written; without it the same names are the user's to give.
TEST_F(BatchPaths, OutdirKeepsEveryFileBelowIt) {
  for (const std::string base : {"A:\\TMP\\ESCAPED", "\\TMP\\ROOTED", "/TMP/ROOTED", "..\\UP", "SUB\\..\\..\\UP"}) {
    writeBytes(work / "RUN1.CFG", config(base));
    EXPECT_EQ(run("--batch RUN1.CFG --outdir out"), 1) << base;
    EXPECT_EQ(err(), "kolven: RUN1.CFG: OUTSIDE THE OUTPUT DIRECTORY: " + base +
                         " (with --outdir a base name has no drive, no leading \\ or / and no .. part)\n");
    EXPECT_EQ(madeFiles(), std::vector<std::string>{}) << base;
    EXPECT_EQ(readBytes(work / "out.txt"), "");
  }
  // Taken from the parameter file's name too.
  fs::create_directories(work / "cfg");
  writeBytes(work / "cfg" / "Run2.cfg", config(""));
  EXPECT_EQ(run("--batch ../work/cfg/Run2.cfg --outdir out"), 1);
  EXPECT_NE(err().find("OUTSIDE THE OUTPUT DIRECTORY: ../work/cfg/Run2"), std::string::npos) << err();

  writeBytes(work / "RUN1.CFG", config("..\\UP"));
  EXPECT_EQ(run("--batch RUN1.CFG"), 0) << err();
  writeBytes(work / "RUN1.CFG", config("SUB\\RUN"));
  fs::create_directories(work / "out" / "SUB");
  EXPECT_EQ(run("--batch RUN1.CFG --outdir out"), 0) << err();
  EXPECT_EQ(madeFiles(), (std::vector<std::string>{"UP.XYA", "work/out/SUB/RUN.XYA"}));
}

// A parameter file without a base name gives its own name up to its first
// dot, whatever dots its directories hold.
TEST_F(BatchPaths, BaseNameFromTheParameterFilesOwnName) {
  fs::create_directories(work / "sub.d");
  writeBytes(work / "sub.d" / "GRID.DAT", kolven::testing::gridText(4));
  writeBytes(work / "sub.d" / "Run1.cfg", config(""));
  for (const std::string input : {"./sub.d/Run1.cfg", "sub.d/./Run1.cfg"}) {
    fs::remove(work / "sub.d" / "Run1.XYA");
    EXPECT_EQ(run("--batch " + input), 0) << input << ": " << err();
    EXPECT_TRUE(fs::exists(work / "sub.d" / "Run1.XYA")) << input;
  }
}

// Standard error holds the message whole, not cut to the menu's entry line,
// with the file's path as the run made it, --outdir part included.
TEST_F(BatchPaths, MessagesAreWholeWithThePathAsWritten) {
  const std::string base = "A_BASE_NAME_LONGER_THAN_THE_ENTRY_LINE";
  writeBytes(work / "RUN1.CFG", config(base));
  fs::create_directories(work / "out" / (base + ".XYA"));  // a directory where the file belongs
  EXPECT_EQ(run("--batch RUN1.CFG --outdir out"), 1);
  EXPECT_EQ(err(), "kolven: RUN1.CFG: CANNOT WRITE out/" + base + ".XYA\n");
}

// The first file that cannot be written stops the run with its message,
// whatever fails after it; every file the run leaves is named on standard
// output, and every file named there is on disk.
TEST_F(BatchPaths, TheFirstFailureStopsTheRunAndEveryFileLeftIsAnnounced) {
  writeBytes(work / "RUN1.CFG", config("RUN"));
  // A later figure's file that cannot be written while the pictures of the
  // ones before are still drawn: those are finished, named and told of.
  const std::vector<std::vector<std::string>> blocked = {
      {"RUN.XYA.png"}, {"RUN.XYA.png", "RUN.XYC.png"}, {"RUN.XYC.svg"}, {"RUN.XYB.png", "RUN.XY"}, {"RUN.XYC"}};
  for (const std::vector<std::string>& names : blocked) {
    fs::remove_all(work / "out");
    for (const std::string& name : names) fs::create_directories(work / "out" / name / "in the way");
    EXPECT_EQ(run("--batch RUN1.CFG --outdir out --svg --png"), 1) << names[0];
    EXPECT_EQ(err(), "kolven: RUN1.CFG: CANNOT WRITE out/" + names[0] + "\n");
    std::set<std::string> announced, left;
    std::istringstream lines(readBytes(work / "out.txt"));
    for (std::string line; std::getline(lines, line);) announced.insert(line.substr(0, line.find("  ")));
    for (const auto& e : fs::directory_iterator(work / "out"))
      if (!fs::is_directory(e.path())) left.insert("out/" + e.path().filename().string());
    EXPECT_EQ(announced, left) << names[0];
    EXPECT_FALSE(left.count("out/RUN.XY")) << "made after the failure";
    EXPECT_TRUE(left.count("out/RUN.XYA")) << "made before the failure";
    if (names[0].rfind("RUN.XYA.", 0) != 0) {
      for (const char* picture : {"out/RUN.XYA.svg", "out/RUN.XYA.png"}) EXPECT_TRUE(left.count(picture)) << names[0];
    }
  }
}

}  // namespace
