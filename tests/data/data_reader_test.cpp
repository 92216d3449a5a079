/*
 * Checks how loadSurfaceGrid turns a text data file and a ParameterSet into a SurfaceGrid, and
 * with which message it gives up. A test adjusts the settings made in SetUp, calls data() to write
 * the bytes and set the file name, then calls load() or refusal() and looks at grid or at the
 * screen cells in m. Since data() sets the file name, a test that wants another name has to change
 * it afterwards. params, grid and m last for one test, so a test that loads several times starts
 * each load with what the one before left in them.
 */
#include "data/data_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/entry_message.h"
#include "core/run_failure.h"
#include "core/screen_layout.h"
#include "platform/machine.h"
#include "support/scratch_directory.h"
#include "support/text_cells.h"

namespace kolven {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using kolven::testing::cellText;

class DataReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A single unscaled value with contour spacing 1 is a valid base, so a test sets only the
    // fields it is about.
    params.nx = 1;
    params.ny = 1;
    params.stepX = 1;
    params.stepY = 1;
    params.normalization = "N";
    params.dbTransform = "N";
    params.contourSpacing = 1;
  }

  // Writes the data file and points the settings at it.
  void data(const std::string& bytes) {
    const fs::path file = dir / "SAMPLE.DAT";
    kolven::testing::writeBytes(file, bytes);
    params.dataFileName = file.string();
  }

  void load() { loadSurfaceGrid(params, grid); }

  std::string refusal() {
    // Only RunFailure is turned into text; another exception leaves the method and fails the test.
    // The text returned after a successful load matches none of the refusal messages, so a missing
    // refusal cannot pass unnoticed.
    try {
      load();
    } catch (const RunFailure& f) {
      return f.message;
    }
    return "(no refusal)";
  }

  // Points count from 1, so the edge entry in row 0 is left out.
  std::vector<float> column(int i) const {
    std::vector<float> values;
    for (int j = 1; j <= grid.pointsY; ++j) values.push_back(grid.z(i, j));
    return values;
  }

  // Members are built in the order they stand here: dir asks scratch for its path and scope is
  // made from m, so scratch and m must come first. They are destroyed in reverse, so scope ends
  // while m still exists.
  kolven::testing::ScratchDirectory scratch{"data"};
  const fs::path dir = scratch.path();
  platform::Machine m;
  platform::ScopedMachine scope{m};
  ParameterSet params;
  SurfaceGrid grid;
};

TEST_F(DataReaderTest, ReadsColumnByColumn) {
  params.nx = 2;
  params.ny = 3;
  // Items run down one column before the next begins: 1 to 3 fill column 1, 4 to 6 fill column 2.
  // The blank before the second comma belongs to that separator and adds no item.
  data("1 2 3\r\n4,5 ,6\r\n");
  load();
  ASSERT_EQ(grid.pointsX, 2);
  ASSERT_EQ(grid.pointsY, 3);
  EXPECT_EQ(column(1), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(column(2), (std::vector<float>{4, 5, 6}));
  // The heights include a row 0 and a column 0, so 2 x 3 points take 3 * 4 = 12 entries, and the
  // edge entries must be 0.
  EXPECT_EQ(grid.heights.size(), 3u * 4u);
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(grid.z(0, j), 0) << j;
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(grid.z(i, 0), 0) << i;
}

TEST_F(DataReaderTest, EmptyLineIsAZeroAndItemsAfterTheGridAreNeverRead) {
  params.nx = 2;
  params.ny = 3;
  // The 6 and the out-of-range value after it lie beyond nx * ny items.
  data("1 2 3\r\n\r\n4,5 ,6 1E+60\r\n");
  load();
  // The empty line supplies item 4, so column 2 starts with 0 and the 4 and 5 each land one row
  // lower.
  EXPECT_EQ(column(2), (std::vector<float>{0, 4, 5}));
}

TEST_F(DataReaderTest, ItemsThatAreNoNumberCountAsZero) {
  params.nx = 4;
  // A bad item still takes its place, so the values after it do not shift. x2 counts as 0 as a
  // whole; its 2 is not picked out.
  data("abc,-.5E1,x2,3\n");
  load();
  EXPECT_EQ(grid.z(1, 1), 0);
  EXPECT_EQ(grid.z(2, 1), -5);
  EXPECT_EQ(grid.z(3, 1), 0);
  EXPECT_EQ(grid.z(4, 1), 3);
}

TEST_F(DataReaderTest, LineFeedsAndTabsSeparateLikeLineEndsAndBlanks) {
  params.nx = 2;
  params.ny = 3;
  // No separator follows the 6, so the end of the file has to complete the last item.
  data("1\t2\t3\n4\n5,6");
  load();
  EXPECT_EQ(column(1), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(column(2), (std::vector<float>{4, 5, 6}));
}

TEST_F(DataReaderTest, StepsKeepEveryStepthColumnAndRowFromTheFirst) {
  struct Case {
    int16_t nx, stepX;
    std::vector<float> kept;
    std::vector<float> gridX;
  };
  // The points kept are (nx - 1) / step + 1 in whole-number division. Sizes 10 and 11 with step 3
  // both give 4, because value 11 lies only one past the last kept value, 10. A step larger than
  // the size still keeps the first value.
  const std::vector<Case> cases = {
      {10, 3, {1, 4, 7, 10}, {0, 3, 6, 9}},
      {11, 3, {1, 4, 7, 10}, {0, 3, 6, 9}},
      {1, 5, {1}, {0}},
      {4, 1, {1, 2, 3, 4}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    params.nx = c.nx;
    params.stepX = c.stepX;
    std::string bytes;
    for (int k = 1; k <= c.nx; ++k) bytes += std::to_string(k) + "\r\n";
    data(bytes);
    load();
    ASSERT_EQ(grid.pointsX, int16_t(c.kept.size())) << c.nx << "/" << c.stepX;
    std::vector<float> kept, gridX;
    for (int i = 1; i <= grid.pointsX; ++i) {
      kept.push_back(grid.z(i, 1));
      // gridX holds the distance from the first column in columns of the file, not the number of
      // the kept point: with step 3 the third kept point lies at 6.
      gridX.push_back(grid.gridX[i]);
    }
    EXPECT_EQ(kept, c.kept) << c.nx << "/" << c.stepX;
    EXPECT_EQ(gridX, c.gridX) << c.nx << "/" << c.stepX;
  }
}

TEST_F(DataReaderTest, StepsInBothDirections) {
  // Value 10 * column + row; 5 columns of 4 rows, every 2nd column and 3rd row.
  params.nx = 5;
  params.ny = 4;
  params.stepX = 2;
  params.stepY = 3;
  std::string bytes;
  for (int col = 1; col <= 5; ++col)
    for (int row = 1; row <= 4; ++row) bytes += std::to_string(10 * col + row) + " ";
  data(bytes);
  load();
  // (5 - 1) / 2 + 1 = 3 columns and (4 - 1) / 3 + 1 = 2 rows.
  ASSERT_EQ(grid.pointsX, 3);
  ASSERT_EQ(grid.pointsY, 2);
  EXPECT_EQ(column(1), (std::vector<float>{11, 14}));
  EXPECT_EQ(column(2), (std::vector<float>{31, 34}));
  EXPECT_EQ(column(3), (std::vector<float>{51, 54}));
  // Entry 0 is the edge; the two kept rows follow at distances 0 and 3.
  EXPECT_EQ(grid.gridY, (std::vector<float>{0, 0, 3}));
  EXPECT_EQ(grid.heights.size(), 4u * 3u);
}

TEST_F(DataReaderTest, StatusLineAndLevelStepsOnTheScreen) {
  params.nx = 3;
  params.contourSpacing = 10;
  data("25 -3 7");
  params.dataFileName += "  ";  // trailing blanks are no part of the name
  load();
  EXPECT_EQ(grid.recordedMax, 25);
  EXPECT_EQ(grid.recordedMin, -3);
  // A level step is the height divided by the spacing and rounded down: 25 / 10 gives 2, while -3
  // / 10 gives -1 and not 0.
  EXPECT_EQ(grid.highestLevelStep, 2);
  EXPECT_EQ(grid.lowestLevelStep, -1);

  const std::string status = "=== READING " + params.dataFileName + " ===";
  // The status text starts in column 30, which leaves 51 cells in row 1, and a long scratch path
  // wraps onto rows 2 and 3. Joining the three pieces undoes the wrap.
  const std::string shown = cellText(m.text, 1, 30, 51) + cellText(m.text, 2, 1, 80) + cellText(m.text, 3, 1, 80);
  EXPECT_EQ(shown.substr(0, status.size()), status);
  EXPECT_EQ(m.text.at(kStatusRow, kStatusColumn).colour, kRunStatusColour);
  EXPECT_EQ(m.text.at(1, 29).code, ' ');
  // The level steps start the line after the status line: T, zone, B.
  const int row = m.text.cursorRow - 1;
  // The second number's field starts in column 15, which holds the minus sign, or a blank when the
  // number is not negative.
  EXPECT_EQ(cellText(m.text, row, 1, 18), " 2            -1  ");
  EXPECT_EQ(m.text.cursorColumn, 1);
}

TEST_F(DataReaderTest, ConditioningWritesASecondLevelStepLine) {
  params.nx = 3;
  params.contourSpacing = 10;
  params.dbTransform = "Y";
  params.lowerCutoffDb = -40;
  // 2 becomes 20 * log10(2) = 6.0206 and 0.001 becomes -60, which the cutoff raises to -40.
  // Divided by the spacing of 10 and rounded down, these are the steps 0 and -4.
  data("0.001 0.5 2");
  load();
  EXPECT_EQ(grid.z(1, 1), -40);
  const int row = m.text.cursorRow - 1;
  EXPECT_EQ(cellText(m.text, row - 1, 1, 17), " 0             0 ");  // before: 2 and 0.001
  EXPECT_EQ(cellText(m.text, row, 1, 17), " 0            -4 ");      // after: 6.0206 and -40
}

TEST_F(DataReaderTest, UnchangedHeightsGiveOneLevelStepLine) {
  params.nx = 2;
  data("5 6");
  load();
  const int row = m.text.cursorRow - 1;
  EXPECT_EQ(cellText(m.text, row, 1, 17), " 6             5 ");
  const std::string before = cellText(m.text, row - 1, 1, 80);
  // The line directly above must be the end of the status text, which rules out a second level
  // step line. Only its last four characters are compared, as the path's length decides where the
  // text wraps.
  EXPECT_EQ(before.substr(before.find_last_not_of(' ') - 3, 4), " ===");
}

struct RefusalCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table of cases cannot capture anything.
  void (*change)(ParameterSet&);
  std::string message;
};
// The case's name, not its bytes, in the test's printed name.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SettingsRefusalTest : public DataReaderTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SettingsRefusalTest, RefusedBeforeAnythingIsReadOrShown) {
  params.nx = 2;
  params.ny = 2;
  data("1 2 3 4");
  // The change comes after data(), so a case that replaces the file name is not overwritten, and
  // the other cases have a file with all four values. The blank status cell then shows that the
  // refusal came first.
  GetParam().change(params);
  EXPECT_EQ(refusal(), GetParam().message);
  EXPECT_EQ(m.text.at(kStatusRow, kStatusColumn).code, ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsRefusalTest,
    ::testing::Values(
        RefusalCase{"NxZero", [](ParameterSet& p) { p.nx = 0; }, "DATA NUMBER MUST BE 1 OR MORE"},
        RefusalCase{"NyNegative", [](ParameterSet& p) { p.ny = -3; }, "DATA NUMBER MUST BE 1 OR MORE"},
        RefusalCase{"StepXZero", [](ParameterSet& p) { p.stepX = 0; }, "STEP MUST BE 1 OR MORE"},
        RefusalCase{"StepYNegative", [](ParameterSet& p) { p.stepY = -1; }, "STEP MUST BE 1 OR MORE"},
        RefusalCase{"ContourSpacingZero", [](ParameterSet& p) { p.contourSpacing = 0; }, "CONTOUR SPACE MUST NOT BE 0"},
        RefusalCase{"CutoffZeroWithMaxAndDb",
                    [](ParameterSet& p) {
                      // All three settings matter together: a cutoff of 0 is accepted with
                      // decibels when normalization is "N".
                      p.normalization = "MAX";
                      p.dbTransform = "Y";
                      p.lowerCutoffDb = 0;
                    },
                    "LOWER CUTOFF MUST NOT BE 0"},
        RefusalCase{"GridTooLarge",
                    [](ParameterSet& p) {
                      // With both steps at 1 this asks to keep 32767 * 32767 = 1073676289 points.
                      // What counts is the points kept, not the items in the file: the same sizes
                      // with steps of 32767 pass this check.
                      p.nx = 32767;
                      p.ny = 32767;
                    },
                    "DATA GRID TOO LARGE FOR MEMORY"},
        RefusalCase{"MissingFile", [](ParameterSet& p) { p.dataFileName = "NOSUCH.DAT  "; }, "NO FILE: NOSUCH.DAT"},
        RefusalCase{"MissingFileLongName",
                    [](ParameterSet& p) { p.dataFileName = "NO_SUCH_DIRECTORY/WITH_A_LONG_NAME/X.DAT"; },
                    "NO FILE: NO_SUCH_DIRECTORY/WITH_A_LONG"},
        RefusalCase{"NoFileName", [](ParameterSet& p) { p.dataFileName = "              "; }, "NO DATA FILE NAME"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataReaderTest, DecibelsWithoutNormalisationAcceptACutoffOfZero) {
  params.nx = 2;
  params.dbTransform = "Y";
  data("10 0.5");
  load();
  EXPECT_EQ(grid.z(1, 1), 20);
  // 0.5 alone would be about -6.02 decibels.
  EXPECT_EQ(grid.z(2, 1), 0);  // raised to f = 1
}

TEST_F(DataReaderTest, FileThatEndsEarly) {
  params.nx = 2;
  params.ny = 3;
  data("1 2 3\r\n4,5\r\n");
  EXPECT_EQ(refusal(), "DATA ENDS AFTER 5 OF 6 VALUES");
  data("");
  EXPECT_EQ(refusal(), "DATA ENDS AFTER 0 OF 6 VALUES");
  // A large file thinned to one point is no memory problem; its message still fits.
  params.nx = params.ny = params.stepX = params.stepY = 32767;
  // The total is nx * ny items, 32767 * 32767, although only one point would be kept.
  data("1 2");
  EXPECT_EQ(refusal(), "DATA ENDS AFTER 2 OF 1073676289 VALUES");
}

// Only a regular file is read, and never waited for: a FIFO, a device, a
// directory or a name the host cannot hold are refused before anything is shown.
TEST_F(DataReaderTest, WhatIsNoDataFile) {
  // Nothing writes to this FIFO, so a blocking open for reading would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo((dir / "PIPE.DAT").c_str(), 0600), 0);
  fs::create_directory(dir / "DIR.DAT");
  struct Case {
    std::string name;
    std::string message;
  };
  // entryMessage builds the expected text for the scratch paths, whose length is not known here.
  // The carriage return at the end of a name counts as a control character, not as a trailing
  // blank.
  std::vector<Case> cases = {
      {(dir / "PIPE.DAT").string(), entryMessage("NO FILE: ", (dir / "PIPE.DAT").string())},
      {(dir / "DIR.DAT").string(), entryMessage("NO FILE: ", (dir / "DIR.DAT").string())},
      {"A\x02.DAT", "A NAME HOLDS A CONTROL CHARACTER"},
      {"A.DAT\r", "A NAME HOLDS A CONTROL CHARACTER"},
      {"   ", "NO DATA FILE NAME"},
  };
  for (const char* device : {"/dev/zero", "/dev/full"})
    if (fs::exists(device)) cases.push_back({device, std::string("NO FILE: ") + device});
  for (const Case& c : cases) {
    params.dataFileName = c.name;
    EXPECT_EQ(refusal(), c.message) << c.name;
    EXPECT_EQ(cellText(m.text, kStatusRow, kStatusColumn, 12), std::string(12, ' ')) << c.name;
  }
}

TEST_F(DataReaderTest, ReadAsAStreamAcrossChunks) {
  // Far more than one chunk, with an item across every chunk boundary.
  params.nx = 300;
  params.ny = 1000;
  std::string bytes;
  // Item k holds k % 1000 and a column has 1000 rows, so row j of each column holds j - 1. This
  // makes about 1.2 million bytes, and a lost or split item would shift the values checked below.
  for (int k = 0; k < 300000; ++k) bytes += std::to_string(k % 1000) + (k % 7 == 0 ? "\r\n" : " ");
  data(bytes);
  load();
  EXPECT_EQ(grid.z(1, 1), 0);
  EXPECT_EQ(grid.z(1, 1000), 999);
  EXPECT_EQ(grid.z(300, 999), 998);
  // An item longer than any number is refused by its place in the file.
  params.nx = 3;
  params.ny = 1;
  data("1 " + std::string(100000, '5') + " 3");
  EXPECT_EQ(refusal(), "VALUE 2 IS TOO LONG");
}

// Binary bytes before the last value the run needs refuse the run; what
// follows that value is never read, whatever it holds.
TEST_F(DataReaderTest, DataFileThatIsNotText) {
  params.nx = 2;
  params.ny = 2;
  const std::string refused = entryMessage("DATA FILE IS NOT TEXT: ", (dir / "SAMPLE.DAT").string());
  struct Case {
    std::string bytes;
    bool refusedAsBinary;
  };
  // The s suffix keeps the NUL bytes, which would otherwise cut the string short. In the cases
  // with "3 4", what directly follows the 4 decides: a line end or the end mark completes the
  // value, a NUL does not.
  const Case cases[] = {
      {"1 2\r\n3 4\r\n", false},
      {"1 2\r\n3 4\r\n\0\x01\xff\x1b"s, false},   // after the data
      {"1 2\r\n3 4\x1a\0\0"s, false},             // the end mark ends the data
      {"\x8b\x9f\x01\xc3\0\x10 1 2 3 4"s, true},  // random bytes
      {"1 2\r\n3\0 4\r\n"s, true},
      {"1 2\r\n3 4\0"s, true},  // the last value runs into the NUL
      {"1\x0c"
       "2 3 4",
       true},
  };
  for (const Case& c : cases) {
    data(c.bytes);
    EXPECT_EQ(refusal(), c.refusedAsBinary ? refused : "(no refusal)") << ::testing::PrintToString(c.bytes);
  }
  // The end mark before the last value: the data end there.
  data(
      "1 2 3\x1a"
      "4");
  EXPECT_EQ(refusal(), "DATA ENDS AFTER 3 OF 4 VALUES");
}

TEST_F(DataReaderTest, ValueOutsideSinglePrecisionNamesTheItem) {
  params.nx = 3;
  // The largest float is about 3.4E+38, so both -4E+38 here and 1E+39 below fall outside. Items
  // count from 1 in file order.
  data("1 -4E+38 3");
  EXPECT_EQ(refusal(), "VALUE 2 IS OUT OF RANGE");
  data("1 2 1E+39");
  EXPECT_EQ(refusal(), "VALUE 3 IS OUT OF RANGE");
}

TEST_F(DataReaderTest, NormalisingByAZeroMaximumIsRefused) {
  params.nx = 3;
  params.normalization = "MAX";
  data("0 -1 0");
  EXPECT_EQ(refusal(), "MAXIMUM IS 0, CANNOT NORMALIZE");
}

// What only the data tell refuses the run as soon as they are read.
TEST_F(DataReaderTest, FiguresTheDataCannotMakeAreRefusedOnceRead) {
  struct Case {
    const char* normalization;
    float spacing;
    const char* values;
    const char* message;
  };
  // The first case needs about 1E9 level steps. In the second the heights differ by 6E38, more
  // than a float holds, while the spacing of 1e35 keeps the steps near 6000, so the level limit is
  // not what refuses it. In the third, -1E30 / 1E-30 would be -1E60.
  const Case cases[] = {
      {"N", 1, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 1E9", "TOO MANY CONTOUR LEVELS: AT MOST 32767"},
      {"N", 1e35f, "3E38 -3E38 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "HEIGHTS DIFFER BEYOND SINGLE PRECISION"},
      {"MAX", 1, "1E-30 -1E30 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12 -13 -14 -15 -16", "MAXIMUM TOO SMALL TO NORMALIZE BY"},
  };
  params.nx = params.ny = 4;
  for (const Case& c : cases) {
    params.normalization = c.normalization;
    params.contourSpacing = c.spacing;
    data(c.values);
    EXPECT_EQ(refusal(), c.message) << c.values;
  }
}

}  // namespace
}  // namespace kolven
