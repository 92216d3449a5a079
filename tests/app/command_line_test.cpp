/*
 * Checks the command line at two levels: the parser and the date check are called directly, and
 * the built program is started through the shell and judged by its exit status and the files it
 * leaves. ProgramRun gives each of the latter tests a scratch directory, where a key script is
 * written, the program run and its dumps read back. Every run overwrites err.txt, so it has to be
 * read before the next one.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/headless_program.h"
#include "support/scratch_directory.h"
#include "support/text_cells.h"

namespace kolven {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, ReadsEveryOption) {
  // Values come both as the next argument and after an equals sign, and a lone "-" is taken as the
  // value of --keys. No argument here asks for headless mode by name; it follows from the others.
  CommandLine line = parseCommandLine({"--keys", "-", "--screen-text", "s.txt", "--screenshot=s.png", "--today",
                                       "2024-02-29", "--bell-log", "b.log", "--scale", "3"});
  EXPECT_TRUE(line.headless);
  EXPECT_EQ(line.keysFile, "-");
  EXPECT_EQ(line.screenTextFile, "s.txt");
  EXPECT_EQ(line.screenshotFile, "s.png");
  EXPECT_EQ(line.today, "2024-02-29");
  EXPECT_EQ(line.bellLogFile, "b.log");
  EXPECT_EQ(line.scale, 3);

  CommandLine none = parseCommandLine({});
  EXPECT_FALSE(none.headless);
  EXPECT_EQ(none.scale, 2);
  EXPECT_TRUE(none.today.empty());
  EXPECT_TRUE(parseCommandLine({"--help"}).help);

  CommandLine batch = parseCommandLine({"--batch", "A.CFG", "--set", "C=30", "--set=azimuth=40", "--figures", "gc,D",
                                        "--png", "--pictures-only", "--json", "--save-cfg", "S.CFG"});
  // Settings keep the order given and stay raw text, key and value together.
  EXPECT_EQ(batch.settings, (std::vector<std::string>{"C=30", "azimuth=40"}));
  // In the run's order, whatever the order given.
  EXPECT_EQ(batch.figures, (std::vector<FigureKind>{FigureKind::Wireframe, FigureKind::TopView}));
  EXPECT_TRUE(batch.picturesOnly);
  EXPECT_TRUE(batch.json);
  EXPECT_EQ(batch.savedParameterFile, "S.CFG");
  // Leaving --figures out gives an empty list, whereas an empty value for it is refused in the
  // next test.
  EXPECT_TRUE(parseCommandLine({"--batch", "A.CFG"}).figures.empty());
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
}

// The lists cover unknown options, missing values, malformed dates and numbers, and options that
// clash or lack a partner, such as --set without --batch. 2026-02-29 fails because 2026 is no leap
// year, and 2x because text follows the number.
TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"},
      {"-x"},
      {"stray"},
      {"--keys"},
      {"--keys="},
      {"--today", "2026-13-01"},
      {"--today", "2026-02-29"},
      {"--today", "2026-1-01"},
      {"--today", "26-01-01x"},
      {"--scale", "0"},
      {"--scale", "9"},
      {"--scale", "2x"},
      {"--help=yes"},
      {"--set", "C=1"},
      {"--batch", "A.CFG", "--set", "Z=1"},
      {"--batch", "A.CFG", "--set", "G=X"},
      {"--batch", "A.CFG", "--figures", "D,X"},
      {"--batch", "A.CFG", "--figures", ""},
      {"--batch", "A.CFG", "--json", "--quiet"},
      {"--batch", "A.CFG", "--pictures-only"},
      {"--batch", "A.CFG", "B.CFG", "--save-cfg", "S.CFG"},
      {"--batch", "A.CFG", "--overview", "o.png", "--figures", "D"},
      {"--batch", "A.CFG", "--base", "A\"B"},
  };
  for (const auto& args : bad) {
    try {
      // ADD_FAILURE records the failure and goes on, so one accepted list does not hide the
      // others. An exception of another type is not caught here and fails the test.
      parseCommandLine(args);
      ADD_FAILURE() << "accepted " << args[0];
    } catch (const CommandLineError& e) {
      EXPECT_FALSE(e.message.empty());
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    }
  }
}

// 2000 is a leap year because 400 divides it, while 1900 is divisible by 100 only and has no 29
// February.
TEST(CommandLine, CalendarDates) {
  EXPECT_TRUE(isCalendarDate("2000-02-29"));
  EXPECT_TRUE(isCalendarDate("1999-12-31"));
  EXPECT_FALSE(isCalendarDate("1900-02-29"));
  EXPECT_FALSE(isCalendarDate("2026-04-31"));
  EXPECT_FALSE(isCalendarDate("2026-00-10"));
  EXPECT_FALSE(isCalendarDate("2026/01/01"));
}

// The real program, headless, in a directory of its own.
struct ProgramRun : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"cli"};
  // Must stay below scratch: members are initialised in the order of their declaration, and this
  // one asks scratch for its path.
  const fs::path dir = scratch.path();
  void write(const std::string& name, const std::string& text) { kolven::testing::writeBytes(dir / name, text); }
  std::string read(const std::string& name) { return kolven::testing::readBytes(dir / name); }
  // Exit status of the program run with the arguments; stderr goes to err.txt.
  // A command in front (a limit) runs the program under it.
  int run(const std::string& args, const std::string& before = "") {
    if (before.empty()) return kolven::testing::runProgram(dir, args + " </dev/null 2>err.txt");
    // The prefix is joined straight to the quoted program path, so it has to end in a blank.
    // system returns a wait status, from which the exit code is taken; -1 stands for a shell that
    // did not exit normally.
    const int status = std::system(
        ("cd '" + dir.string() + "' && " + before + "'" KOLVEN_BINARY "' " + args + " </dev/null 2>err.txt").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ProgramRun, EndsOnF10WithTheDumps) {
  write("k.txt", "{Down}{F10}");
  ASSERT_EQ(run("--keys k.txt --today 2031-07-08 --screen-text s.txt --screenshot s.png --bell-log b.log"), 0);
  std::string text = read("s.txt");
  EXPECT_NE(text.find("2031-07-08"), std::string::npos);
  // One line end for each of the screen's 25 rows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  std::string png = read("s.png");
  // The first 24 bytes of a PNG are the signature (8), the length and type of the first chunk (8),
  // then width and height (4 each). The check keeps the reads below inside the string.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height in the header, big-endian.
  auto be32 = [&](size_t at) {
    // Without the casts a byte above 127 could be sign-extended. The width 640 is 00 00 02 80, and
    // its last byte is such a one.
    return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
           (unsigned char)png[at + 3];
  };
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 400);
  EXPECT_TRUE(fs::exists(dir / "b.log"));
  EXPECT_EQ(read("err.txt"), "");
}

TEST_F(ProgramRun, PrintScreenWritesAHardCopy) {
  write("k.txt", "{PrtSc}{PrtSc}");
  // The script has no F10, so running out of keys also has to end with status 0. Two copies made
  // in quick succession need different names, or the second would replace the first.
  ASSERT_EQ(run("--keys k.txt"), 0);
  int copies = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png" && entry.path().filename().string().starts_with("kolven-")) ++copies;
  EXPECT_EQ(copies, 2);
}

TEST_F(ProgramRun, BadStartsEndWithStatusTwoAndOneLine) {
  write("bad.txt", "{Enter}{Nope}");
  const char* cases[] = {"--keys bad.txt", "--keys missing.txt", "--wat", "--keys - --today 2026-02-30"};
  for (const char* args : cases) {
    EXPECT_EQ(run(args), 2) << args;
    std::string err = read("err.txt");
    EXPECT_FALSE(err.empty()) << args;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
  }
  // err.txt still holds the output of the last case, so the one with the bad date has to stay
  // last.
  EXPECT_NE(read("err.txt").find("2026-02-30"), std::string::npos);
}

// A hard copy that cannot be written (here the file-size limit stops its
// PNG, the smaller dumps still fit) rings the bell and says so on the entry
// line, where the next key takes it away.
TEST_F(ProgramRun, AHardCopyThatCannotBeWrittenSaysSo) {
  write("k.txt", "{PrtSc}");
  // A run without the limit comes first to measure the files: the copy must exceed 4000 bytes and
  // the others stay below, or the limited runs would fail for another reason.
  ASSERT_EQ(run("--keys k.txt --screen-text s.txt"), 0);
  int copies = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("kolven-"))
      copies += fs::file_size(entry.path()) > 4000;
    else
      ASSERT_LT(fs::file_size(entry.path()), 4000u) << "the limit would stop " << entry.path();
  }
  ASSERT_EQ(copies, 1);  // the copy alone is beyond it
  EXPECT_EQ(read("s.txt").find("CANNOT WRITE THE HARD COPY"), std::string::npos);
  // Takes the good copy away, so that the last loop sees only what the limited runs leave.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("kolven-")) fs::remove(entry.path());

  // prlimit caps the size of each file the program writes, in bytes. A failed copy does not end
  // the program, hence status 0.
  EXPECT_EQ(run("--keys k.txt --screen-text s.txt --bell-log b.txt", "prlimit --fsize=4000 "), 0);
  EXPECT_NE(kolven::testing::dumpRow(read("s.txt"), 22).find("CANNOT WRITE THE HARD COPY"), std::string::npos)
      << read("s.txt");
  const std::string bells = read("b.txt");
  EXPECT_EQ(std::count(bells.begin(), bells.end(), '\n'), 1) << bells;
  EXPECT_EQ(read("err.txt"), "kolven: cannot write the hard copy\n");
  write("k.txt", "{PrtSc}{Down}");
  EXPECT_EQ(run("--keys k.txt --screen-text s.txt", "prlimit --fsize=4000 "), 0);
  EXPECT_EQ(read("s.txt").find("CANNOT WRITE THE HARD COPY"), std::string::npos);
  // Not even a partial picture may stay behind under a copy's name.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_FALSE(entry.path().filename().string().starts_with("kolven-")) << entry.path();
}

// A dump that could not be made at the end is refused before the program
// starts: a FIFO without a reader would have it wait for ever, a directory
// would fail it after the whole key script.
TEST_F(ProgramRun, DumpTargetsThatAreNotFilesAreRefusedAtOnce) {
  write("k.txt", "{F10}");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  // The shell turns the quoted '' into an empty argument, so the third target is an empty name.
  for (const std::string option : {"--screen-text", "--screenshot", "--bell-log"}) {
    for (const std::string target : {"fifo", "folder", "''"}) {
      EXPECT_EQ(run("--keys k.txt " + option + " " + target), 2) << option << " " << target;
      EXPECT_NE(read("err.txt").find(option), std::string::npos) << read("err.txt");
    }
    // /dev/null is no regular file either, yet it has to be accepted.
    EXPECT_EQ(run("--keys k.txt " + option + " /dev/null"), 0) << option;
  }
  // The refusal must not have replaced the FIFO with a file.
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  // An empty overview name is refused too, not taken for none.
  EXPECT_EQ(run("--batch A.CFG --overview ''"), 2);
  EXPECT_NE(read("err.txt").find("--overview"), std::string::npos) << read("err.txt");
}

TEST_F(ProgramRun, NoDisplayNamesTheHeadlessMode) {
  // Without the display variables no window can be expected to open. timeout stops a program that
  // waits all the same, and its status 124 would then fail the check for 2.
  std::string command = "cd '" + dir.string() +
                        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 '" KOLVEN_BINARY
                        "' </dev/null 2>err.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string err = read("err.txt");
  EXPECT_NE(err.find("--keys"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace kolven
