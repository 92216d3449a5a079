#include "platform/commit_queue.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace fs = std::filesystem;
using namespace kolven::platform;
using kolven::testing::readBytes;

namespace {

// Holds each commit back until the test lets it go, so that files stand
// queued behind one another; records the names in the order committed.
class HeldCommits {
 public:
  HeldCommits() {
    setBeforeEachCommit([this](const std::string& target) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [&] { return open_; });
      const std::string name = fs::path(target).filename().string();
      order_.push_back(name);
      if (name == failing_) {
        // A directory in the way with something in it: the rename itself fails.
        fs::remove(target);
        fs::create_directories(target + "/in the way");
      }
    });
  }
  ~HeldCommits() { setBeforeEachCommit({}); }
  void fail(const std::string& name) { failing_ = name; }
  void release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }
  std::vector<std::string> order() {
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  std::string failing_;
  std::vector<std::string> order_;
};

class CommitQueueTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) { kolven::testing::writeBytes(name, bytes); }
  static void write(FileWriter& w, const std::string& name, const std::string& line) {
    ASSERT_TRUE(w.create(name));
    w.writeLine(line);
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
  }
  kolven::testing::ScratchDirectory root_{"commits"};
  kolven::testing::CurrentDirectory inRoot_{root_.path()};
};

// Ended by a signal while files stand queued: the temporaries of the one
// being committed and of those behind it are taken away, the file committed
// before stays. (First in this program, so that the forked child starts the
// committing thread itself.)
void handThreeAndRaiseAtTheSecond(int signal) {
  takeOverSignals();
  setBeforeEachCommit([signal](const std::string& target) {
    if (fs::path(target).filename() == "B.PKA") ::raise(signal);
  });
  CommitQueue queue;
  FileWriter w;
  for (const std::string name : {"A.XYA", "B.PKA", "C.XYC"}) {
    if (!w.create(name)) return;
    w.writeLine("new");
    queue.hand(w);
  }
  queue.finish();
}

TEST_F(CommitQueueTest, EndingSignalTakesTheQueuedTemporariesAway) {
  GTEST_FLAG_SET(death_test_style, "fast");
  put("B.PKA", "old");
  EXPECT_EXIT(handThreeAndRaiseAtTheSecond(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(entries(), (std::set<std::string>{"A.XYA", "B.PKA"}));
  EXPECT_EQ(readBytes("A.XYA"), "new\r\n");
  EXPECT_EQ(readBytes("B.PKA"), "old");
}

TEST_F(CommitQueueTest, FilesTakeTheirNamesInTheOrderHandedAndNoneAfterAFailure) {
  for (const std::string name : {"A.XYA", "B.PKA", "C.XYC", "D.PKC"}) put(name, "old " + name);
  HeldCommits held;
  held.fail("B.PKA");
  CommitQueue queue;
  FileWriter w;
  for (const std::string name : {"A.XYA", "B.PKA", "C.XYC"}) {
    write(w, name, "new " + name);
    ASSERT_TRUE(queue.hand(w));
    EXPECT_FALSE(w.isOpen());
  }
  // Handed, not yet committed: the old files stand, and so do the queued ones.
  EXPECT_EQ(readBytes("A.XYA"), "old A.XYA");
  EXPECT_EQ(queue.state().committed, 0u);
  for (const std::string& name : entries())  // none under its name yet, new or half made
    EXPECT_TRUE(name.rfind(".kolven-", 0) == 0 || name.size() == 5) << name;
  EXPECT_EQ(readBytes("C.XYC"), "old C.XYC");

  // A file that could not be started is not queued at all.
  EXPECT_FALSE(w.create("NODIR\\D.PKC"));
  EXPECT_FALSE(queue.hand(w));
  held.release();
  const CommitState done = queue.finish();
  EXPECT_EQ(done.committed, 1u);
  EXPECT_TRUE(done.failed);
  EXPECT_EQ(held.order(), (std::vector<std::string>{"A.XYA", "B.PKA"}));
  EXPECT_EQ(readBytes("A.XYA"), "new A.XYA\r\n");
  EXPECT_TRUE(fs::is_directory("B.PKA"));
  EXPECT_EQ(readBytes("C.XYC"), "old C.XYC");  // queued after the failed one: dropped
  EXPECT_EQ(readBytes("D.PKC"), "old D.PKC");
  EXPECT_EQ(entries(), (std::set<std::string>{"A.XYA", "B.PKA", "C.XYC", "D.PKC"}));  // no temporary left
}

// Files still being made elsewhere (pictures drawn beside the run) take
// their turn among the others; one whose making throws stops the commits
// as a failed write does, the exception kept, and a maker after it is not
// asked for its file.
TEST_F(CommitQueueTest, FilesMadeElsewhereTakeTheirTurnAndOneThatThrowsStopsTheRest) {
  for (const std::string name : {"A.XYA", "A.XYA.png", "C.XYC", "C.XYC.png"}) put(name, "old " + name);
  CommitQueue queue;
  FileWriter w;
  write(w, "A.XYA", "new A.XYA");
  ASSERT_TRUE(queue.hand(w));
  queue.handMaking([]() -> std::optional<FinishedFile> {
    FileWriter picture;
    if (!picture.create("A.XYA.png")) return std::nullopt;
    picture.writeBytes("new picture");
    return picture.finish();
  });
  queue.handMaking([]() -> std::optional<FinishedFile> { throw std::bad_alloc(); });
  write(w, "C.XYC", "new C.XYC");
  ASSERT_TRUE(queue.hand(w));
  bool askedAfter = false;
  queue.handMaking([&]() -> std::optional<FinishedFile> {
    askedAfter = true;
    return std::nullopt;
  });
  const CommitState done = queue.finish();
  EXPECT_EQ(done.committed, 2u);
  EXPECT_TRUE(done.failed);
  EXPECT_THROW(std::rethrow_exception(queue.failure()), std::bad_alloc);
  EXPECT_FALSE(askedAfter);
  EXPECT_EQ(readBytes("A.XYA"), "new A.XYA\r\n");
  EXPECT_EQ(readBytes("A.XYA.png"), "new picture");
  EXPECT_EQ(readBytes("C.XYC"), "old C.XYC");
  EXPECT_EQ(entries(), (std::set<std::string>{"A.XYA", "A.XYA.png", "C.XYC", "C.XYC.png"}));  // no temporary left
}

}  // namespace
