#include "platform/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/scratch_directory.h"

namespace fs = std::filesystem;
using namespace kolven::platform;
using kolven::testing::readBytes;

namespace {

class FileWriterTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) { kolven::testing::writeBytes(name, bytes); }
  // Every entry of the directory: nothing but the named files may be left.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
  }
  kolven::testing::ScratchDirectory root_{"writer"};
  kolven::testing::CurrentDirectory inRoot_{root_.path()};
};

TEST_F(FileWriterTest, CommitReplacesTheFileWhole) {
  put("OUT.XYA", "old contents that are longer than the new ones");
  ::chmod("OUT.XYA", 0640);
  FileWriter w;
  ASSERT_TRUE(w.create("out.xya"));  // the existing file, whatever the case of its name
  w.writeLine("first");
  w.writeBytes(" 1 ");
  EXPECT_TRUE(w.append(" 2", 2));
  w.writeLine("");
  // Until the commit the old file is untouched.
  EXPECT_EQ(readBytes("OUT.XYA"), "old contents that are longer than the new ones");
  EXPECT_TRUE(w.commit());
  EXPECT_FALSE(w.isOpen());
  EXPECT_EQ(readBytes("OUT.XYA"), "first\r\n 1  2\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"OUT.XYA"});
  struct stat st;
  ASSERT_EQ(::stat("OUT.XYA", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's permissions stay

  // Parts smaller and larger than the buffers, in turns, written here or on
  // the platform's thread: every byte arrives, in order.
  for (bool ownThread : {false, true}) {
    ASSERT_TRUE(w.create("BIG.TXT"));
    if (ownThread) w.writeOnOwnThread();
    std::string expected;
    const size_t sizes[] = {1000, 70000, 3, 65535, 65536, 1, 200000, 64000, 2000, 3000000, 1048575, 1048577};
    for (size_t k = 0; k < std::size(sizes); ++k) {
      const std::string part(sizes[k], char('a' + k));
      w.writeBytes(part);
      expected += part;
    }
    for (int i = 0; i < 3000; ++i) {
      w.writeLine(std::string(1000, char('0' + i % 10)));
      expected += std::string(1000, char('0' + i % 10)) + "\r\n";
    }
    EXPECT_TRUE(w.commit());
    EXPECT_EQ(readBytes("BIG.TXT"), expected) << ownThread;
  }
}

TEST_F(FileWriterTest, AnUnfinishedFileIsDroppedAndTheOldOneStays) {
  put("KEEP.CFG", "old");
  {
    FileWriter w;
    ASSERT_TRUE(w.create("KEEP.CFG"));
    w.writeLine(std::string(200000, 'n'));
  }  // no commit
  EXPECT_EQ(readBytes("KEEP.CFG"), "old");
  FileWriter w;
  ASSERT_TRUE(w.create("NEW.CFG"));
  w.writeLine("x");
  w.discard();
  EXPECT_EQ(entries(), std::set<std::string>{"KEEP.CFG"});
}

// A write that fails part way (here the file size limit, as a full disk would)
// leaves the old file as it was and nothing else behind.
TEST_F(FileWriterTest, AFailedWriteKeepsTheOldFile) {
  put("RUN.XYA", "the good old file");
  takeOverSignals();  // as the program does: the limit does not end it
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  // Written here, and on the platform's thread, where the failure is known a
  // little later but before the file could take its name.
  for (bool ownThread : {false, true}) {
    FileWriter w;
    ASSERT_TRUE(w.create("RUN.XYA"));
    if (ownThread) w.writeOnOwnThread();
    for (int i = 0; i < 100000 && w.append("0123456789012345678901234567890123456789\r\n", 42); ++i) {
    }
    EXPECT_FALSE(w.commit()) << ownThread;
    EXPECT_TRUE(w.failed());
    EXPECT_FALSE(w.append("x", 1));
    EXPECT_EQ(readBytes("RUN.XYA"), "the good old file");
    EXPECT_EQ(entries(), std::set<std::string>{"RUN.XYA"});
  }
  // Dropped while parts are still on their way: nothing is left of it.
  {
    FileWriter w;
    ASSERT_TRUE(w.create("RUN.XYA"));
    w.writeOnOwnThread();
    for (int i = 0; i < 8; ++i) w.writeBytes(std::string(1 << 20, 'x'));
  }
  EXPECT_EQ(readBytes("RUN.XYA"), "the good old file");
  EXPECT_EQ(entries(), std::set<std::string>{"RUN.XYA"});

  ::setrlimit(RLIMIT_FSIZE, &old);
}

TEST_F(FileWriterTest, WhatCannotBeWritten) {
  fs::create_directory("dir");
  ASSERT_EQ(::mkfifo("PIPE.XYA", 0600), 0);
  std::vector<std::string> refused = {"NOSUCH\\X.TXT", "dir", "", "PIPE.XYA", "A\x01.XYA", std::string("A\0B", 3)};
  if (fs::exists("/dev/null")) refused.push_back("/dev/null");
  if (geteuid() != 0) {  // root writes anywhere
    fs::create_directory("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    refused.push_back("LOCKED\\X.TXT");
    // A file the user could not rewrite in place is not replaced by a rename either.
    put("READONLY.XYA", "kept");
    fs::permissions("READONLY.XYA", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    refused.push_back("READONLY.XYA");
  }
  for (const std::string& name : refused) {
    FileWriter w;
    EXPECT_FALSE(w.create(name)) << name;
    EXPECT_FALSE(w.isOpen());
    w.writeLine("lost");
    EXPECT_TRUE(w.failed());
    EXPECT_FALSE(w.commit());
  }
  // A dump named on the command line goes to a device, never to a FIFO,
  // which would have it wait for a reader.
  FileWriter dump;
  EXPECT_FALSE(dump.createHost("PIPE.XYA", AtName::ReplaceOrStream));
  if (fs::exists("locked")) fs::permissions("locked", fs::perms::owner_all);
  EXPECT_TRUE(fs::is_directory("dir"));
  EXPECT_TRUE(fs::is_fifo("PIPE.XYA"));
  std::set<std::string> left{"dir", "PIPE.XYA"};
  if (fs::exists("locked")) left.insert("locked");
  if (fs::exists("READONLY.XYA")) {
    left.insert("READONLY.XYA");
    EXPECT_EQ(readBytes("READONLY.XYA"), "kept");
  }
  EXPECT_EQ(entries(), left);
}

TEST_F(FileWriterTest, HostTargets) {
  put("real.png", "old");
  fs::create_symlink("real.png", "link.png");
  FileWriter w;
  // A link leads to the file it names: that file is replaced, the link stays.
  ASSERT_TRUE(w.createHost("link.png"));
  w.writeBytes("new");
  ASSERT_TRUE(w.commit());
  EXPECT_TRUE(fs::is_symlink("link.png"));
  EXPECT_EQ(readBytes("real.png"), "new");

  // A hard copy never replaces a file.
  EXPECT_FALSE(w.createHost("real.png", AtName::NeverReplace));
  EXPECT_TRUE(w.nameTaken());
  ASSERT_TRUE(w.createHost("copy.png", AtName::NeverReplace));
  w.writeBytes("copy");
  put("copy.png", "taken meanwhile");
  EXPECT_FALSE(w.commit());
  EXPECT_TRUE(w.nameTaken());
  EXPECT_EQ(readBytes("copy.png"), "taken meanwhile");

  // A dump may go to a device named on the command line.
  if (fs::exists("/dev/null")) {
    ASSERT_TRUE(w.createHost("/dev/null", AtName::ReplaceOrStream));
    w.writeBytes("gone");
    EXPECT_TRUE(w.commit());
    EXPECT_FALSE(w.createHost("/dev/null"));
  }
  EXPECT_EQ(entries(), (std::set<std::string>{"real.png", "link.png", "copy.png"}));
}

}  // namespace

namespace {

// A program ended by a signal while it writes leaves the old file and no
// temporary one, and still ends by that signal.
void writeTwoFilesAndRaise(int signal) {
  takeOverSignals();
  allowUnnamedFiles(false);  // unnamed files need no taking away
  FileWriter first, second;
  first.create("OLD.XYA");
  first.writeLine("half of a new file");
  second.create("NEW.XYC");
  second.writeLine("another");
  ::raise(signal);
}

TEST_F(FileWriterTest, EndingSignalTakesTheTemporaryFilesAway) {
  // Forked as it is, so that the child writes in this test's own directory.
  GTEST_FLAG_SET(death_test_style, "fast");
  put("OLD.XYA", "old");
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(writeTwoFilesAndRaise(signal), ::testing::KilledBySignal(signal), "");
    EXPECT_EQ(entries(), std::set<std::string>{"OLD.XYA"}) << signal;
    EXPECT_EQ(readBytes("OLD.XYA"), "old");
  }
}

}  // namespace

namespace {

// The directory's entries that are temporaries of the writer.
std::set<std::string> temporaries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".kolven-")) names.insert(name);
  }
  return names;
}

// A process id that no longer runs: a child that has ended and been waited for.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

bool unnamedFilesHere() {
  const int fd = ::open(".", O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A program killed outright while it writes: where the file system makes
// unnamed files, nothing of the file being written is left, ever.
TEST_F(FileWriterTest, AKilledWriterLeavesNoTemporary) {
  if (!unnamedFilesHere()) GTEST_SKIP() << "this file system makes no unnamed files";
  put("OLD.XYA", "old");
  const pid_t child = ::fork();
  if (child == 0) {
    FileWriter w;
    if (!w.create("OLD.XYA")) ::_exit(1);
    w.writeLine("half of a new file");
    w.writeBytes(std::string(3 << 20, 'x'));
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(entries(), std::set<std::string>{"OLD.XYA"});
  EXPECT_EQ(readBytes("OLD.XYA"), "old");
}

// Where files cannot be made unnamed (and after a crash between naming and
// renaming), the hidden temporaries of processes that ended are removed by
// the first file written in their directory; those of running processes, of
// other kinds and other names stay.
TEST_F(FileWriterTest, TemporariesOfEndedProcessesAreRemoved) {
  const std::string ended = std::to_string(endedProcess());
  for (bool unnamed : {true, false}) {
    allowUnnamedFiles(unnamed);
    const fs::path dir = unnamed ? "first" : "second";
    fs::create_directory(dir);
    for (const std::string& name :
         {".kolven-" + ended + "-0.tmp", ".kolven-" + ended + "-12.tmp", std::string(".kolven-1-3.tmp"),
          ".kolven-" + ended + ".tmp", ".kolven-" + ended + "-x.tmp"})
      put((dir / name).string(), "left");
    fs::create_directory(dir / (".kolven-" + ended + "-5.tmp"));
    FileWriter w;
    ASSERT_TRUE(w.createHost((dir / "NEW.XYA").string()));
    w.writeLine("new");
    EXPECT_TRUE(w.commit());
    EXPECT_EQ(temporaries(dir), (std::set<std::string>{".kolven-1-3.tmp", ".kolven-" + ended + ".tmp",
                                                       ".kolven-" + ended + "-x.tmp", ".kolven-" + ended + "-5.tmp"}))
        << unnamed;
    EXPECT_EQ(readBytes(dir / "NEW.XYA"), "new\r\n");
  }
  allowUnnamedFiles(true);
}

}  // namespace
