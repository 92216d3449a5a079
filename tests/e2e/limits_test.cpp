// The real program against the limits and signals of its host: a closed
// output pipe, the file-size limit, an address-space limit, a kill in the
// middle of a run, an old file the user may not rewrite. Each ends in a
// message and an exit status (or the menu), with every old file as it was
// and no temporary file left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/name_lock.h"
#include "support/grid_text.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"
#include "support/text_cells.h"

namespace {

namespace fs = std::filesystem;
using kolven::testing::gridText;
using kolven::testing::readBytes;
using kolven::testing::writeBytes;

const std::vector<std::string> kOutputs = {"RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC", "RUN.XYB", "RUN.PKB", "RUN.XY"};

std::string config(int n) {
  const std::string count = std::to_string(n);
  return "\"GRID.DAT\",\"RUN\"," + count + "," + count +
         ",1,1,\"N\",\"N\",0,1.5,30,30,1,\"S\",\"N\"\r\n\"Y AXIS\",\"X AXIS\",1,1,0,0\r\n";
}

// An n by n grid of one smooth hill: few contour lines however large.
std::string hillGrid(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int di = i - n / 2, dj = j - n / 2;
      bytes += std::to_string(20 - 20 * (di * di + dj * dj) / (n * n / 2)) + " ";
    }
    bytes += "\r\n";
  }
  return bytes;
}

// How a program ended: its exit status, or 128 and the signal that ended it.
int endStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Starts the program in the directory with its standard error to err.txt and
// its standard output to out.txt, or to a pipe no one reads any more.
pid_t start(const fs::path& dir, const std::vector<std::string>& args, bool outputClosed = false) {
  int pipeEnds[2] = {-1, -1};
  if (outputClosed && ::pipe(pipeEnds) != 0) return -1;
  const pid_t child = ::fork();
  if (child != 0) {
    if (outputClosed) {
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
    }
    return child;
  }
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  if (outputClosed) {
    ::close(pipeEnds[0]);  // the reader went away before the first line
    ::dup2(pipeEnds[1], 1);
  } else {
    ::dup2(::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
  }
  ::dup2(::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
  ::signal(SIGPIPE, SIG_DFL);  // as a shell starts a pipeline's programs
  std::vector<char*> argv;
  std::string binary = KOLVEN_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  ::_exit(127);
}

struct Ended {
  int status = -1;
  long peakKilobytes = 0;  // the most it held resident
};

Ended waitFor(pid_t child) {
  Ended ended;
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return ended;
  ended.status = endStatus(status);
  ended.peakKilobytes = usage.ru_maxrss;
  return ended;
}

struct Limits : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"limits"};
  const fs::path dir = scratch.path();

  // A run of n by n over old outputs of an earlier run.
  void prepare(int n) {
    writeBytes(dir / "GRID.DAT", n > 100 ? hillGrid(n) : gridText(n));
    writeBytes(dir / "RUN1.CFG", config(n));
    for (const std::string& name : kOutputs) writeBytes(dir / name, "earlier " + name + "\r\n");
  }
  // The program's hidden files in the directory: temporaries, and with locks
  // the lock files too.
  std::set<std::string> temporaries(bool locks = true) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(".kolven-") && (locks || !name.ends_with(".lock"))) names.insert(name);
    }
    return names;
  }
  // The outputs that still hold what the earlier run left.
  std::set<std::string> oldOutputs() const {
    std::set<std::string> names;
    for (const std::string& name : kOutputs)
      if (readBytes(dir / name) == "earlier " + name + "\r\n") names.insert(name);
    return names;
  }
  int shell(const std::string& command) {
    const int status = std::system(("cd '" + dir.string() + "' && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// A closed pipe or the file-size limit stops the write it meets: the run is
// refused with that write's message, as a full disk would refuse it, and the
// program ends by its own exit status, not by the signal.
TEST_F(Limits, ClosedPipeAndFileSizeLimitFailTheRunWithItsMessage) {
  prepare(40);  // RUN.XYA alone is over 100 kB
  const Ended closed = waitFor(start(dir, {"--batch", "RUN1.CFG"}, true));
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(readBytes(dir / "err.txt"), "kolven: RUN1.CFG: CANNOT WRITE TO STANDARD OUTPUT\n");
  EXPECT_EQ(temporaries(), std::set<std::string>{});

  prepare(40);
  const Ended limited = waitFor(start(dir, {"--batch", "RUN1.CFG"}));
  ASSERT_EQ(limited.status, 0);
  prepare(40);
  EXPECT_EQ(shell("prlimit --fsize=16384 '" KOLVEN_BINARY "' --batch RUN1.CFG >out.txt 2>err.txt"), 1);
  EXPECT_EQ(readBytes(dir / "err.txt"), "kolven: RUN1.CFG: CANNOT WRITE RUN.XYA\n");
  EXPECT_EQ(oldOutputs().size(), kOutputs.size());
  EXPECT_EQ(temporaries(), std::set<std::string>{});

  // The menu comes back with the message, and the dumps at the end are made.
  writeBytes(dir / "keys.txt", "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}");
  EXPECT_EQ(shell("prlimit --fsize=16384 '" KOLVEN_BINARY
                  "' --keys keys.txt --screen-text screen.txt --bell-log bells.txt >out.txt 2>err.txt"),
            0);
  const std::string screen = readBytes(dir / "screen.txt");
  EXPECT_NE(kolven::testing::dumpRow(screen, 22).find("CANNOT WRITE RUN.XYA"), std::string::npos) << screen;
  const std::string bells = readBytes(dir / "bells.txt");
  EXPECT_EQ(std::count(bells.begin(), bells.end(), '\n'), 1) << bells;
  EXPECT_EQ(oldOutputs().size(), kOutputs.size());
  EXPECT_EQ(temporaries(), std::set<std::string>{});
}

// Killed outright while its files are being written: no temporary is left
// (they have no name until complete), and the files are old or whole.
TEST_F(Limits, AKilledRunLeavesNoTemporary) {
  prepare(400);
  const Ended whole = waitFor(start(dir, {"--batch", "RUN1.CFG"}));
  ASSERT_EQ(whole.status, 0);
  std::vector<std::string> made;
  for (const std::string& name : kOutputs) made.push_back(readBytes(dir / name));

  for (int kill = 0; kill < 3; ++kill) {
    prepare(400);
    const pid_t child = start(dir, {"--batch", "RUN1.CFG"});
    // Once the first file is in: the next ones are on their way.
    for (int wait = 0; wait < 2000 && oldOutputs().count("RUN.XYA"); ++wait)
      std::this_thread::sleep_for(std::chrono::microseconds(500 + 300 * kill));
    ::kill(child, SIGKILL);
    const Ended ended = waitFor(child);
    EXPECT_TRUE(ended.status == 128 + SIGKILL || ended.status == 0) << ended.status;
    // The run's lock may stay: no one holds it any more.
    EXPECT_EQ(temporaries(false), std::set<std::string>{}) << kill;
    for (size_t k = 0; k < kOutputs.size(); ++k) {
      const std::string bytes = readBytes(dir / kOutputs[k]);
      EXPECT_TRUE(bytes == made[k] || bytes == "earlier " + kOutputs[k] + "\r\n") << kOutputs[k];
    }
  }
  // The next run takes a lock left over and removes it as it ends.
  EXPECT_EQ(waitFor(start(dir, {"--batch", "RUN1.CFG"})).status, 0);
  EXPECT_EQ(temporaries(), std::set<std::string>{});
}

// While another program makes the files of a base name in a directory, a run
// on that name is refused at once, in a batch and at the menu, and leaves
// the other's files alone; once that one ends, the run goes through.
TEST_F(Limits, ASecondRunOnTheSameBaseNameIsRefused) {
  prepare(4);
  {
    kolven::platform::NameLock other;
    ASSERT_TRUE(other.take((dir / "run").string()));
    EXPECT_EQ(shell("'" KOLVEN_BINARY "' --batch RUN1.CFG >out.txt 2>err.txt"), 1);
    EXPECT_EQ(readBytes(dir / "err.txt"), "kolven: RUN1.CFG: ANOTHER RUN IS MAKING RUN\n");
    writeBytes(dir / "keys.txt", "0{Enter}RUN1.CFG{Enter}{Down}{Enter}1{Enter}I{Enter}");
    EXPECT_EQ(shell("'" KOLVEN_BINARY "' --keys keys.txt --screen-text screen.txt >out.txt 2>err.txt"), 0);
    EXPECT_NE(kolven::testing::dumpRow(readBytes(dir / "screen.txt"), 22).find("ANOTHER RUN IS MAKING RUN"),
              std::string::npos);
    EXPECT_EQ(oldOutputs().size(), kOutputs.size());
    // A base name of its own is not held back.
    writeBytes(dir / "RUN2.CFG",
               "\"GRID.DAT\",\"OTHER\",4,4,1,1,\"N\",\"N\",0,1.5,30,30,1,\"S\",\"N\"\r\n\"Y\",\"X\",1,1,0,0\r\n");
    EXPECT_EQ(shell("'" KOLVEN_BINARY "' --batch RUN2.CFG >out.txt 2>err.txt"), 0) << readBytes(dir / "err.txt");
  }
  EXPECT_EQ(shell("'" KOLVEN_BINARY "' --batch RUN1.CFG >out.txt 2>err.txt"), 0);
  EXPECT_TRUE(oldOutputs().empty());
  EXPECT_EQ(temporaries(), std::set<std::string>{});
}

// A run that holds M resident goes through under any address-space limit
// from about 2.5 times M, every time: the threads reserve no arenas and no
// large stacks of their own.
TEST_F(Limits, AddressSpaceLimitFromTwoAndAHalfTimesTheResidentMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  prepare(1000);
  const Ended free = waitFor(start(dir, {"--batch", "RUN1.CFG"}));
  ASSERT_EQ(free.status, 0);
  const long limit = free.peakKilobytes * 1024 * 5 / 2;
  for (int attempt = 0; attempt < 4; ++attempt) {
    prepare(1000);
    EXPECT_EQ(
        shell("prlimit --as=" + std::to_string(limit) + " '" KOLVEN_BINARY "' --batch RUN1.CFG >out.txt 2>err.txt"), 0)
        << "under " << limit / 1024 / 1024 << " MB (" << free.peakKilobytes / 1024
        << " MB resident): " << readBytes(dir / "err.txt");
    EXPECT_TRUE(oldOutputs().empty());
  }
}

// An old output the user could not rewrite in place (read-only, another
// user's) is not replaced by the rename either, even in a directory everyone
// may write to, with or without the sticky bit.
TEST_F(Limits, AReadOnlyOldOutputIsNotReplaced) {
  // As root, the run goes on as another user, for whom the file is another's.
  const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  for (const fs::perms mode : {fs::perms::all, fs::perms::all | fs::perms::sticky_bit}) {
    prepare(4);
    fs::permissions(dir, mode);
    fs::permissions(dir / "RUN.XYA", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(shell(asUser + "'" KOLVEN_BINARY "' --batch RUN1.CFG >out.txt 2>err.txt"), 1);
    EXPECT_EQ(readBytes(dir / "err.txt"), "kolven: RUN1.CFG: CANNOT WRITE RUN.XYA\n");
    EXPECT_EQ(oldOutputs().size(), kOutputs.size());
    EXPECT_EQ(temporaries(), std::set<std::string>{});
    fs::remove(dir / "RUN.XYA");
  }
}

}  // namespace
