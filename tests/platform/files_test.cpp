#include "platform/files.h"
#include "platform/host_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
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
      {"test.dat", "*", false},  // no dot: the extension must be empty
      {"TEST.DAT", "T???.DAT", true},
      {"TEXT.DAT", "T?S?.DAT", false},
      {"TES.DAT", "T???.DAT", true},  // "?" also takes the padding of a short part
      {"TESTS.DAT", "T???.DAT", false},
      {"TEST.DAT", "T*X.DAT", true},  // what follows "*" in a part is not looked at
      {"TEST.DATA", "*.DAT", false},
      {"TEST.DA", "*.DA?", true},
      {"test.cfg", "*.dat", false},
      {"archive.tar.gz", "*.gz", true},  // the last dot starts the extension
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
  EXPECT_EQ(readFileStart("data\\inner\\SAMPLE.DAT", 64).value_or(FileStart{}).bytes, "bytes");
}

TEST_F(FilesTest, ReadFileStartHoldsAtMostTheBound) {
  std::string bytes("a\r\nb\0c\x1a\xff", 8);
  touch("bin.dat", bytes);
  auto whole = readFileStart("BIN.DAT", 8);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->bytes, bytes);
  EXPECT_TRUE(whole->whole);
  auto cut = readFileStart("bin.dat", 3);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->bytes, "a\r\n");
  EXPECT_FALSE(cut->whole);
  touch("empty.dat", "");
  EXPECT_EQ(readFileStart("empty.dat", 10).value_or(FileStart{"?", false}).bytes, "");
}

// Only regular files are read: anything else is refused at once, without
// waiting for a writer or reading a device without end.
TEST_F(FilesTest, OnlyRegularFilesAreRead) {
  fs::create_directory("dir");
  ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);
  touch("ok.dat", "1");
  std::vector<std::string> refused = {"dir", "pipe.dat", "missing.dat", "", "ok\x01.dat", std::string("ok.dat\0x", 8)};
  for (const char* device : {"/dev/zero", "/dev/full", "/dev/null"})
    if (fs::exists(device)) refused.push_back(device);
  for (const std::string& name : refused) {
    FileReader reader;
    EXPECT_FALSE(reader.open(name)) << name;
    EXPECT_FALSE(readFileStart(name, 16).has_value()) << name;
  }
  FileReader reader;
  ASSERT_TRUE(reader.open("OK.DAT"));
  char c = 0;
  EXPECT_EQ(reader.read(&c, 1), 1u);
  EXPECT_EQ(c, '1');
  EXPECT_EQ(reader.read(&c, 1), 0u);
  EXPECT_FALSE(reader.failed());
}

// Reads at an offset leave the stream's position alone and end at the end of the file.
TEST_F(FilesTest, ReadsAtAnOffset) {
  touch("AT.DAT", "0123456789");
  FileReader reader;
  ASSERT_TRUE(reader.open("AT.DAT"));
  EXPECT_EQ(reader.size(), 10);
  char bytes[8] = {};
  EXPECT_EQ(reader.readAt(7, bytes, 8), std::optional<size_t>(3));
  EXPECT_EQ(std::string(bytes, 3), "789");
  EXPECT_EQ(reader.readAt(10, bytes, 8), std::optional<size_t>(0));
  EXPECT_EQ(reader.read(bytes, 2), 2u);
  EXPECT_EQ(std::string(bytes, 2), "01");
  EXPECT_EQ(reader.readAt(1, bytes, 4), std::optional<size_t>(4));
  EXPECT_EQ(std::string(bytes, 4), "1234");
  EXPECT_EQ(reader.read(bytes, 2), 2u);
  EXPECT_EQ(std::string(bytes, 2), "23");
  EXPECT_FALSE(reader.failed());
  FileReader closed;
  EXPECT_FALSE(closed.readAt(0, bytes, 1).has_value());
}

// A key script is read whole, but a device or pipe without end stops at the bound.
TEST_F(FilesTest, HostFilesAreReadNoFurtherThanTheBound) {
  touch("keys.txt", "0123456789");
  EXPECT_EQ(readHostFile("keys.txt", 10).value_or("?"), "0123456789");
  EXPECT_FALSE(readHostFile("keys.txt", 9).has_value());
  if (fs::exists("/dev/zero")) {
    EXPECT_FALSE(readHostFile("/dev/zero", 1 << 20).has_value());
  }
}

TEST(NameParts, SeparatorsAndLastPart) {
  struct Case {
    std::string name;
    size_t separator;
    std::string last;
  };
  const Case cases[] = {
      {"RUN", std::string::npos, "RUN"},
      {"SUB\\RUN  ", 3, "RUN"},
      {"A:SUB/X\\", 7, ""},
      {"A:RUN", std::string::npos, "RUN"},
      {"A:", std::string::npos, ""},
      // 0x95 0x5C is one double-byte character: its second byte is no separator.
      {"\x95\x5C", std::string::npos, "\x95\x5C"},
      {"D\\\x95\x5C.DAT", 1, "\x95\x5C.DAT"},
      {"\x95\x5C\\X", 2, "X"},
      {"\x5C\x95", 0, "\x95"},  // a lead byte at the end stands alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastSeparator(c.name), c.separator) << c.name;
    EXPECT_EQ(lastPart(c.name), c.last) << c.name;
  }
  EXPECT_FALSE(holdsControlCharacter("A\x95\x5C\x81\x40 B.DAT"));
  for (const char* bad : {"A\tB", "\x1f", "X\x7f", "\r"}) EXPECT_TRUE(holdsControlCharacter(bad)) << bad;
  EXPECT_TRUE(holdsControlCharacter(std::string_view("A\0B", 3)));
}

// A double-byte character whose second byte is 0x5C stays in one part of a
// path and of a pattern, and letters in second bytes are not folded.
TEST_F(FilesTest, DoubleByteNamesKeepTheirSecondByte) {
  const std::string dir = "\x95\x5C";       // a directory named by one character
  const std::string file = "\x83\x5C.DAT";  // a file whose name ends in 0x5C
  fs::create_directory(dir);
  touch(dir + "/" + file, "inside");
  touch("\x83\x61.dat", "a");  // second byte "a": not the same name as 0x83 0x41
  EXPECT_EQ(hostPath(dir + "\\" + file), dir + "/" + file);
  EXPECT_EQ(readFileStart(dir + "\\" + file, 64).value_or(FileStart{}).bytes, "inside");
  EXPECT_EQ(names(searchDirectory(dir + "\\*.DAT")), std::vector<std::string>{file});
  EXPECT_EQ(names(searchDirectory("\x83\x41.DAT")), std::vector<std::string>{});
  EXPECT_FALSE(readFileStart("\x83\x41.DAT", 64).has_value());
  EXPECT_TRUE(matchesPattern("\x83\x61.dat", "\x83\x61.DAT"));
  EXPECT_FALSE(matchesPattern("\x83\x61.dat", "\x83\x41.DAT"));
}

}  // namespace
