#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace fs = std::filesystem;
using namespace kolven::platform;

namespace {

// A fresh directory tree as the current directory for each test.
class FilesTest : public ::testing::Test {
 protected:
  static void touch(const std::string& path, const std::string& bytes = "x") {
    kolven::testing::writeBytes(path, bytes);
  }
  static std::vector<std::string> names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
  }
  kolven::testing::ScratchDirectory root_{"files"};
  kolven::testing::CurrentDirectory inRoot_{root_.path()};
};

TEST(MatchesPattern, DosRules) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"TEST.DAT", "*.dat", true},
      {"test.dat", "*.DAT", true},
      {"test.dat", "*.*", true},
      {"README", "*.*", true},
      {"README", "*", true},
      {"test.dat", "*", false},       // no dot: the extension must be empty
      {"TEST.DAT", "T???.DAT", true},
      {"TEXT.DAT", "T?S?.DAT", false},
      {"TES.DAT", "T???.DAT", true},  // "?" also takes the padding of a short part
      {"TESTS.DAT", "T???.DAT", false},
      {"TEST.DAT", "T*X.DAT", true},  // what follows "*" in a part is not looked at
      {"TEST.DATA", "*.DAT", false},
      {"TEST.DA", "*.DA?", true},
      {"test.cfg", "*.dat", false},
      {"archive.tar.gz", "*.gz", true},   // the last dot starts the extension
      {"archive.tar.gz", "*.tar", false},
      {"archive.tar.gz", "ARCHIVE.TAR.*", true},
      {".profile", "*.*", true},
      {".", "*.*", true},
      {"..", "????????.???", true},
      {"..", "*.dat", false},
      {"SUB", "sub", true},
      {"SUB", "sub.*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " against " << c.pattern;
  }
}

TEST_F(FilesTest, SearchOrdersDotsFirstThenByNameIgnoringCase) {
  fs::create_directory("Sub");
  fs::create_directory("Sub/deeper");
  touch("b.dat");
  touch("A.DAT");
  touch("c.Dat");
  touch("notes.txt");
  touch("Sub/X.DAT");
  touch("Sub/y.dat");

  auto all = searchDirectory("*.*");
  EXPECT_EQ(names(all), (std::vector<std::string>{".", "..", "A.DAT", "b.dat", "c.Dat", "notes.txt", "Sub"}));
  for (const auto& e : all) {
    bool dir = e.name == "." || e.name == ".." || e.name == "Sub";
    EXPECT_EQ(e.attribute, dir ? kAttributeDirectory : kAttributeFile) << e.name;
  }
  // A directory is found only when its name matches.
  EXPECT_EQ(names(searchDirectory("*.dat")), (std::vector<std::string>{"A.DAT", "b.dat", "c.Dat"}));
  // Directory part in either separator and either case, with or without a drive.
  std::vector<std::string> sub{".", "..", "deeper", "X.DAT", "y.dat"};
  EXPECT_EQ(names(searchDirectory("SUB\\*.*")), sub);
  EXPECT_EQ(names(searchDirectory("a:sub/*.*")), sub);
  EXPECT_EQ(names(searchDirectory("A:SUB\\*.DAT")), (std::vector<std::string>{"X.DAT", "y.dat"}));
  std::string absolute = "A:" + fs::current_path().string() + "/SUB\\*.DAT";
  EXPECT_EQ(names(searchDirectory(absolute)), (std::vector<std::string>{"X.DAT", "y.dat"}));
  EXPECT_EQ(searchDirectory("A:SUB\\DEEPER\\*.*").size(), 2u);  // only . and ..
}

TEST_F(FilesTest, SearchFailuresGiveNothing) {
  touch("a.dat");
  EXPECT_TRUE(searchDirectory("NOSUCH\\*.*").empty());
  EXPECT_TRUE(searchDirectory("a.dat\\*.*").empty());  // a file is no directory
  EXPECT_TRUE(searchDirectory("").empty());
  EXPECT_TRUE(searchDirectory("SUB\\").empty());
  EXPECT_TRUE(searchDirectory("*.xyz").empty());
}

TEST_F(FilesTest, RootHasNoDotEntries) {
  auto root = searchDirectory("\\*.*");
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root[0].name, ".");
  EXPECT_NE(root[0].name, "..");
}

TEST_F(FilesTest, HostPathMatchesPartsIgnoringCase) {
  fs::create_directory("Data");
  fs::create_directory("Data/Inner");
  touch("Data/Inner/Sample.dat", "bytes");
  touch("exact.DAT");

  EXPECT_EQ(hostPath("DATA\\INNER\\SAMPLE.DAT"), "Data/Inner/Sample.dat");
  EXPECT_EQ(hostPath("A:data/inner\\sample.DAT   "), "Data/Inner/Sample.dat");
  EXPECT_EQ(hostPath("exact.DAT"), "exact.DAT");
  EXPECT_EQ(hostPath("SUB\\..\\EXACT.DAT"), "SUB/../EXACT.DAT");  // missing part: the rest as given
  // A file to be created: its directories resolved, a new last part kept as given.
  EXPECT_EQ(hostPath("DATA\\NEW.XYA"), "Data/NEW.XYA");
  EXPECT_EQ(hostPath("DATA\\..\\EXACT.dat"), "Data/../exact.DAT");
  EXPECT_EQ(readFileBytes("data\\inner\\SAMPLE.DAT").value_or("?"), "bytes");
}

TEST_F(FilesTest, ReadFileBytesWholeOrNothing) {
  std::string bytes("a\r\nb\0c\x1a\xff", 8);
  touch("bin.dat", bytes);
  EXPECT_EQ(readFileBytes("BIN.DAT").value_or("?"), bytes);
  touch("empty.dat", "");
  EXPECT_EQ(readFileBytes("empty.dat").value_or("?"), "");
  fs::create_directory("dir");
  EXPECT_FALSE(readFileBytes("dir").has_value());
  EXPECT_FALSE(readFileBytes("missing.dat").has_value());
  EXPECT_FALSE(readFileBytes("").has_value());
}

TEST_F(FilesTest, WriterEndsLinesWithCrLfAndReplaces) {
  touch("OUT.XYA", "old contents that are longer than the new ones");
  TextFileWriter w;
  ASSERT_TRUE(w.create("out.xya"));  // replaces the existing file, whatever its case
  w.writeLine("first");
  w.writeBytes(" 1 ");
  w.writeBytes(" 2");
  w.writeLine("");
  w.writeLine("");
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isOpen());
  EXPECT_EQ(readFileBytes("OUT.XYA").value_or("?"), "first\r\n 1  2\r\n\r\n");
  EXPECT_FALSE(fs::exists("out.xya"));
}

TEST_F(FilesTest, WriterPassesItsBufferWhole) {
  std::string line(1000, 'z');
  {
    TextFileWriter w;
    ASSERT_TRUE(w.create("BIG.TXT"));
    for (int i = 0; i < 300; ++i) w.writeLine(line);
    // The destructor closes with what was written.
  }
  auto bytes = readFileBytes("BIG.TXT");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 300u * 1002u);
  EXPECT_EQ(bytes->substr(bytes->size() - 3), "z\r\n");
}

TEST_F(FilesTest, WriterFailures) {
  fs::create_directory("dir");
  TextFileWriter w;
  EXPECT_FALSE(w.create("NOSUCH\\X.TXT"));
  EXPECT_FALSE(w.isOpen());
  w.writeLine("lost");
  EXPECT_TRUE(w.failed());
  EXPECT_FALSE(w.close());
  EXPECT_FALSE(w.create("dir"));
  EXPECT_FALSE(w.create(""));
  EXPECT_TRUE(fs::is_directory("dir"));

  if (geteuid() != 0) {  // root writes anywhere
    fs::create_directory("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(w.create("LOCKED\\X.TXT"));
    fs::permissions("locked", fs::perms::owner_all);
  }
  if (fs::exists("/dev/full")) {
    TextFileWriter full;
    ASSERT_TRUE(full.create("/dev/full"));
    full.writeLine("no room");
    EXPECT_FALSE(full.close());
    EXPECT_TRUE(full.failed());
  }
  // A writer that failed can be used again.
  ASSERT_TRUE(w.create("ok.txt"));
  EXPECT_FALSE(w.failed());
  w.writeLine("fine");
  EXPECT_TRUE(w.close());
}

}  // namespace
