// Faults met by the real program, headless: a full and a read-only file
// system, FIFOs and devices where files belong, directories where files
// belong, a file gone between choosing and running, names no file may have,
// a data file of binary bytes, memory running out in a figure.
// Every one ends in its message on the entry line, one bell, the menu with
// every setting as it was, and every entry that existed before as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/screen_layout.h"
#include "support/crlf_lines.h"
#include "support/grid_text.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using kolven::testing::gridText;
using kolven::testing::readBytes;
using kolven::testing::writeBytes;

// Picks RUN1.CFG with the chooser and reads it.
const std::string kRead = "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}";

std::string config(const std::string& dataFile, const std::string& base, int n = 4) {
  const std::string count = std::to_string(n);
  return "\"" + dataFile + "\",\"" + base + "\"," + count + "," + count +
         ",1,1,\"N\",\"N\",0,1.5,30,30,1,\"S\",\"N\"\r\n\"Y AXIS\",\"X AXIS\",1,1,0,0\r\n";
}

// What a directory holds: each entry's kind and, for a regular file, its bytes.
using Entries = std::map<std::string, std::string>;

Entries entriesOf(const fs::path& dir) {
  Entries entries;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    const auto status = fs::symlink_status(e.path());
    if (fs::is_regular_file(status))
      entries[name] = "file:" + readBytes(e.path());
    else if (fs::is_directory(status))
      entries[name] = "directory";
    else if (fs::is_fifo(status))
      entries[name] = "fifo";
    else
      entries[name] = "other";
  }
  return entries;
}

// Where the session works: the scratch directory, or a small file system of
// its own that is full but for a few pages, full to the last page, or read-only.
enum class Mount { None, Full, FullToTheLastPage, ReadOnly };

struct FaultCase {
  const char* name;
  std::string cfg;                             // RUN1.CFG
  std::function<void(const fs::path&)> fault;  // what makes the fault, beside RUN1.CFG
  std::function<void(const fs::path&)> plain;  // the same place without the fault
  std::string before;                          // keys that lead to the action
  std::string action;                          // the keys refused
  bool actionWorksWithoutFault;                // the reference session runs the action too
  std::string message;                         // on the entry line from column 40
  std::set<std::string> made = {};             // entries the session may add or change
  Mount mount = Mount::None;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Files that existed before a run: old outputs of an earlier run.
void oldOutputs(const fs::path& dir) {
  for (const char* name : {"RUN.XYA", "RUN.XYC", "RUN.XYB", "RUN.XY", "RUN.PKA", "RUN.PKC", "RUN.PKB"})
    writeBytes(dir / name, std::string("earlier good ") + name + "\r\n");
}

void gridFile(const fs::path& dir) { writeBytes(dir / "GRID.DAT", gridText(4)); }

void gridAndOldOutputs(const fs::path& dir) {
  gridFile(dir);
  oldOutputs(dir);
}

void gridAndSubdirectory(const fs::path& dir) {
  gridFile(dir);
  fs::create_directory(dir / "SUB");
}

void fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// "unshare" flags under which a small file system can be mounted here, or
// nothing: a private mount namespace of an unprivileged user, or of root.
std::optional<std::string> probeMountFlags(const fs::path& scratch) {
  const fs::path point = scratch / "probe";
  fs::create_directories(point);
  for (const char* flags : {"-rm", "-m"}) {
    const std::string command = std::string("unshare ") + flags + " sh -c 'mount -t tmpfs -o size=64k tmpfs \"" +
                                point.string() + "\"' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string(flags);
  }
  return std::nullopt;
}

// Probed once for the process.
const std::optional<std::string>& mountFlags(const fs::path& scratch) {
  static const std::optional<std::string> flags = probeMountFlags(scratch);
  return flags;
}

class Fault : public ::testing::TestWithParam<FaultCase> {
 protected:
  struct Session {
    int status = -1;
    std::string screen;
    int bells = 0;
    Entries after;
  };

  // Runs the keys in a working directory prepared by the callback, mounted
  // as the case asks; the dumps go beside it.
  Session session(const std::string& tag, const std::function<void(const fs::path&)>& prepare, Mount mount,
                  const std::string& keys, Entries* before) {
    const fs::path base = scratch_.path() / tag;
    const fs::path stage = base / "stage", work = base / "work", after = base / "after";
    fs::create_directories(stage);
    writeBytes(stage / "RUN1.CFG", GetParam().cfg);
    prepare(stage);
    if (before) *before = entriesOf(stage);
    writeBytes(base / "keys.txt", keys);
    std::string program = std::string("timeout 60 '" KOLVEN_BINARY "' --keys '") + (base / "keys.txt").string() +
                          "' --today 2026-12-20 --screen-text '" + (base / "screen.txt").string() + "' --bell-log '" +
                          (base / "bells.txt").string() + "' > '" + (base / "out.txt").string() +
                          "' 2>&1; echo $? > '" + (base / "status").string() + "'";
    std::string script;
    if (mount == Mount::None) {
      script = "cd '" + stage.string() + "' && " + program;
    } else {
      fs::create_directories(work);
      fs::create_directories(after);
      script = "set -e; mount -t tmpfs -o size=2m tmpfs '" + work.string() + "'; cp -a '" + stage.string() + "/.' '" +
               work.string() + "/'; ";
      if (mount == Mount::Full || mount == Mount::FullToTheLastPage)
        script += "avail=$(df --output=avail -B1 '" + work.string() + "' | tail -n 1); head -c $((avail - " +
                  (mount == Mount::Full ? "8192" : "0") + ")) /dev/zero > '" + work.string() + "/FILLER'; ";
      if (mount == Mount::ReadOnly) script += "mount -o remount,ro '" + work.string() + "'; ";
      script += "cd '" + work.string() + "'; set +e; " + program + "; cd /; cp -a '" + work.string() + "/.' '" +
                after.string() + "/'";
    }
    writeBytes(base / "script.sh", script);
    std::string command = "sh '" + (base / "script.sh").string() + "'";
    if (mount != Mount::None) command = "unshare " + *mountFlags(scratch_.path()) + " " + command;
    EXPECT_EQ(std::system(command.c_str()), 0) << tag << ": " << readBytes(base / "out.txt");

    Session s;
    s.status = std::atoi(readBytes(base / "status").c_str());
    s.screen = readBytes(base / "screen.txt");
    const std::string bells = readBytes(base / "bells.txt");
    s.bells = int(std::count(bells.begin(), bells.end(), '\n'));
    s.after = entriesOf(mount == Mount::None ? stage : after);
    return s;
  }

  kolven::testing::ScratchDirectory scratch_{"fault"};
};

// The screen's line as cells, one code point each (the entry line holds no
// double-byte character).
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    cells.push_back(line.substr(i, n));
    i += n;
  }
  return cells;
}

TEST_P(Fault, MessageMenuSettingsAndFilesKept) {
  const FaultCase& c = GetParam();
  if (c.mount != Mount::None && !mountFlags(scratch_.path()))
    GTEST_SKIP() << "no small file system can be mounted here (unshare -rm and unshare -m both refused), "
                    "so the full-disk and read-only cases cannot run";

  // The same session without the fault: no message, no bell.
  const Session reference =
      session("reference", c.plain, Mount::None, c.before + (c.actionWorksWithoutFault ? c.action : ""), nullptr);
  ASSERT_EQ(reference.status, 0);
  ASSERT_EQ(reference.bells, 0) << "the reference session itself was refused";

  Entries before;
  const Session faulty = session("fault", c.fault, c.mount, c.before + c.action, &before);
  ASSERT_NE(faulty.status, 124) << "the program hung";
  EXPECT_EQ(faulty.status, 0);
  EXPECT_EQ(faulty.bells, 1);

  // The menu as the reference left it, with the message on the entry line in
  // place of what the reference shows there (the note of a run that went through).
  std::vector<std::string> want = kolven::testing::lfLines(reference.screen),
                           got = kolven::testing::lfLines(faulty.screen);
  ASSERT_EQ(want.size(), 25u);
  ASSERT_EQ(got.size(), 25u);
  std::vector<std::string> entryLine = cellsOf(want[kolven::kEntryRow - 1]);
  const size_t first = kolven::kEntryColumn - 1;
  ASSERT_GE(entryLine.size(), first + kolven::kEntryCells);
  ASSERT_LE(c.message.size(), size_t(kolven::kEntryCells));
  for (size_t k = 0; k < size_t(kolven::kEntryCells); ++k)
    entryLine[first + k] = k < c.message.size() ? std::string(1, c.message[k]) : " ";
  std::string expected;
  for (const std::string& cell : entryLine) expected += cell;
  want[kolven::kEntryRow - 1] = expected;
  for (size_t row = 0; row < 25; ++row) EXPECT_EQ(got[row], want[row]) << "row " << row + 1;

  // Everything that was there is there as it was; nothing else is left.
  for (const auto& [name, what] : before) {
    if (c.made.count(name)) continue;
    ASSERT_TRUE(faulty.after.count(name)) << name << " is gone";
    EXPECT_TRUE(faulty.after.at(name) == what) << name << " changed";
  }
  for (const auto& [name, what] : faulty.after)
    EXPECT_TRUE(before.count(name) || c.made.count(name)) << name << " was left behind";
}

const std::function<void(const fs::path&)> kNothing = [](const fs::path&) {};

// An earlier session picks GONE.DAT from the chooser's listing and saves the
// settings, the chosen name padded to 14 characters, as RUN1.CFG.
void chosenAndKept(const fs::path& d) {
  writeBytes(d / "GONE.DAT", gridText(4));
  // The first activation after a pick only clears it; the second lists *.dat.
  writeBytes(d.parent_path() / "choose.txt", kRead + "2{Enter}{Enter}{Enter}{Down}{Enter}H{Enter}{Enter}");
  ASSERT_EQ(kolven::testing::runProgram(d, "--keys ../choose.txt > /dev/null 2>&1"), 0);
  ASSERT_NE(readBytes(d / "RUN1.CFG").find("\"GONE.DAT      \""), std::string::npos);
}

void chosenThenGone(const fs::path& d) {
  chosenAndKept(d);
  fs::remove(d / "GONE.DAT");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Fault,
    ::testing::Values(
        // A full disk: the run's first file cannot be written whole; the old one stays.
        FaultCase{"full_disk_run",
                  config("GRID.DAT", "RUN", 40),
                  [](const fs::path& d) {
                    writeBytes(d / "GRID.DAT", gridText(40));
                    oldOutputs(d);
                  },
                  [](const fs::path& d) { writeBytes(d / "GRID.DAT", gridText(40)); },
                  kRead,
                  "I{Enter}",
                  true,
                  "CANNOT WRITE RUN.XYA",
                  {"FILLER"},
                  Mount::Full},
        // Saving the settings onto a full disk keeps the old parameter file.
        FaultCase{"full_disk_save",
                  config("GRID.DAT", "RUN"),
                  gridFile,
                  gridFile,
                  kRead + "B{Enter}2{Enter}",
                  "H{Enter}{Enter}",
                  true,
                  "CANNOT WRITE RUN1.CFG",
                  {"FILLER"},
                  Mount::FullToTheLastPage},
        FaultCase{"read_only_run",
                  config("GRID.DAT", "RUN"),
                  gridAndOldOutputs,
                  gridFile,
                  kRead,
                  "I{Enter}",
                  true,
                  "CANNOT WRITE RUN.XYA",
                  {},
                  Mount::ReadOnly},
        FaultCase{"read_only_save",
                  config("GRID.DAT", "RUN"),
                  gridFile,
                  gridFile,
                  kRead,
                  "H{Enter}{Enter}",
                  true,
                  "CANNOT WRITE RUN1.CFG",
                  {},
                  Mount::ReadOnly},
        // A FIFO is never opened to wait for a writer or a reader.
        FaultCase{"fifo_data_file", config("PIPE.DAT", "RUN"), [](const fs::path& d) { fifo(d / "PIPE.DAT"); },
                  [](const fs::path& d) { writeBytes(d / "PIPE.DAT", gridText(4)); }, kRead, "I{Enter}", true,
                  "NO FILE: PIPE.DAT"},
        FaultCase{"fifo_output_file",
                  config("GRID.DAT", "RUN"),
                  [](const fs::path& d) {
                    gridFile(d);
                    fifo(d / "RUN.XYC");
                  },
                  gridFile,
                  kRead,
                  "I{Enter}",
                  true,
                  "CANNOT WRITE RUN.XYC",
                  {"RUN.XYA", "RUN.PKA"}},
        FaultCase{"fifo_parameter_file", config("GRID.DAT", "RUN"),
                  [](const fs::path& d) {
                    fs::remove(d / "RUN1.CFG");
                    fifo(d / "RUN1.CFG");
                  },
                  kNothing, "0{Enter}RUN1.CFG{Enter}{Down}{Enter}", "1{Enter}", false, "NO FILE: RUN1.CFG"},
        // Devices that never end, named through the chooser or a parameter file.
        FaultCase{"device_data_file", config("/dev/zero", "RUN"), kNothing, kNothing, kRead, "I{Enter}", false,
                  "NO FILE: /dev/zero"},
        FaultCase{"device_parameter_file", config("GRID.DAT", "RUN"), kNothing, kNothing,
                  "0{Enter}/DEV/ZERO{Enter}{Down}{Enter}", "1{Enter}", false, "NO FILE: /DEV/zero"},
        FaultCase{"device_saved_onto", config("GRID.DAT", "RUN"), kNothing, kNothing,
                  "0{Enter}/DEV/FULL{Enter}{Down}{Enter}", "H{Enter}{Enter}", false, "CANNOT WRITE /DEV/full"},
        // Directories where files belong.
        FaultCase{"directory_data_file", config("DATA.DAT", "RUN"),
                  [](const fs::path& d) { fs::create_directory(d / "DATA.DAT"); },
                  [](const fs::path& d) { writeBytes(d / "DATA.DAT", gridText(4)); }, kRead, "I{Enter}", true,
                  "NO FILE: DATA.DAT"},
        FaultCase{"directory_output_file", config("GRID.DAT", "RUN"),
                  [](const fs::path& d) {
                    gridFile(d);
                    fs::create_directory(d / "RUN.XYA");
                  },
                  gridFile, kRead, "I{Enter}", true, "CANNOT WRITE RUN.XYA"},
        // Chosen from the listing (a padded name) and saved with the settings
        // by an earlier session; gone before the run.
        FaultCase{"data_file_gone", config("X.DAT", "RUN"), chosenThenGone, chosenAndKept, kRead, "I{Enter}", true,
                  "NO FILE: GONE.DAT"},
        // Names no file may have: a control character, no last part, only dots.
        FaultCase{"control_character_in_base_name", config("GRID.DAT", "R\x01N"), gridFile, gridFile, kRead, "I{Enter}",
                  false, "A NAME HOLDS A CONTROL CHARACTER"},
        FaultCase{"nul_in_data_file_name", config(std::string("GRID.DAT\0X", 10), "RUN"), gridFile, gridFile, kRead,
                  "I{Enter}", false, "A NAME HOLDS A CONTROL CHARACTER"},
        FaultCase{"base_name_ends_in_separator", config("GRID.DAT", "SUB\\"), gridAndSubdirectory, gridAndSubdirectory,
                  kRead, "I{Enter}", false, "PK-FILES NEED A NAME"},
        FaultCase{"base_name_is_a_dot", config("GRID.DAT", "."), gridFile, gridFile, kRead, "I{Enter}", false,
                  "PK-FILES NEED A NAME"},
        // Binary bytes as the data file: refused before any file is made.
        FaultCase{"binary_data_file", config("GRID.DAT", "RUN"),
                  [](const fs::path& d) {
                    std::string bytes;
                    for (int k = 0; k < 4096; ++k) bytes.push_back(char((k * 2654435761u) >> 13));
                    writeBytes(d / "GRID.DAT", bytes);
                    oldOutputs(d);
                  },
                  gridFile, kRead, "I{Enter}", true, "DATA FILE IS NOT TEXT: GRID.DAT"},
        FaultCase{"empty_parameter_file", "", gridFile, gridFile, "0{Enter}RUN1.CFG{Enter}{Down}{Enter}", "1{Enter}",
                  false, "EMPTY FILE: RUN1.CFG"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
