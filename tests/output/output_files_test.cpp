/*
 * Checks the text files a run leaves behind, down to their blanks and line ends. A LineDataFile is
 * used in a fixed order: create, writeHeader, append for batches of PointLines, then close. Its
 * name and line count are then what writePlotikParameters puts into the parameter file that goes
 * with it. The fixture makes a fresh scratch directory the current one, so bare file names land
 * there. The range line tests need no files and compare the returned text alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/run_failure.h"
#include "output/line_data_file.h"
#include "output/plotik_parameters.h"
#include "output/point_lines.h"
#include "support/crlf_lines.h"
#include "support/refusal.h"
#include "support/scratch_directory.h"

namespace kolven {
namespace {

namespace fs = std::filesystem;

// Each test writes into a fresh directory of its own.
class OutputFiles : public ::testing::Test {
 protected:
  kolven::testing::ScratchDirectory scratch_{"output"};
  // Must stay below scratch_: members are built in order of declaration, so the path exists when
  // it is used here, and they are destroyed in reverse, this one first.
  kolven::testing::CurrentDirectory inScratch_{scratch_.path()};

  static std::string bytes(const std::string& name) { return kolven::testing::readBytes(name); }
  static std::vector<std::string> lines(const std::string& name) { return kolven::testing::crlfFileLines(name); }

  // The bounds are given as finished texts, and the tests look for exactly these in the axis and
  // caption lines of the parameter file.
  static PlotWindow window74() {
    PlotWindow w;
    w.W = -74;
    w.U = 74;
    w.lowerText = "-74";
    w.upperText = "74";
    w.lowerStretchedText = "-103.6415";
    w.upperStretchedText = "103.6415";
    return w;
  }
};

// Zones are 14 columns wide. The long x has 13 characters and a blank after it, which fills its
// zone, so y moves on to column 28: 15 blanks of padding and one in the sign's place make the 16
// below. Each segment takes three lines, two points and an empty one, so the count is 6; header
// lines are not counted.
TEST_F(OutputFiles, PointLinesPutYOnTheNextZone) {
  LineDataFile file;
  file.create("RUN", ".XYA");
  EXPECT_EQ(file.name(), "RUN.XYA");
  file.writeHeader(" xmin=-42,xmax=42,ymin=-42,ymax=42", "", "");
  PointLines lines;
  lines.segment(1.5f, -2.0f, -12345678.0f, 0.25f);  // a 14-column x pushes y to column 28
  lines.segment(0.0f, 1000000.0f, -0.5f, 10000000.0f);
  file.append(lines);
  file.close();
  EXPECT_EQ(file.lineCount(), 6);

  const std::string expected = std::string(
                                   " xmin=-42,xmax=42,ymin=-42,ymax=42\r\n"
                                   "\r\n"
                                   "\r\n"
                                   " 1.5          -2 \r\n"
                                   "-1.234568E+07") +
                               std::string(16, ' ') +
                               ".25 \r\n"
                               "\r\n"
                               " 0             1000000 \r\n"
                               "-.5            1E+07 \r\n"
                               "\r\n";
  EXPECT_EQ(bytes("RUN.XYA"), expected);
}

TEST_F(OutputFiles, FigureWithoutSegmentsIsThreeLinesAndReplacesOldFile) {
  {
    // The inner block closes this stream, so the old contents are on disk before create() opens
    // the same name.
    std::ofstream old("EMPTY.XYC", std::ios::binary);
    old << "old contents that must go\r\n\r\n\r\n\r\n\r\n";
  }
  LineDataFile file;
  file.create("EMPTY", ".XYC");
  file.writeHeader(" xmin=-1,xmax=1,ymin=-1,ymax=1", "", "");
  file.close();
  EXPECT_EQ(file.lineCount(), 0);
  EXPECT_EQ(bytes("EMPTY.XYC"), " xmin=-1,xmax=1,ymin=-1,ymax=1\r\n\r\n\r\n");
}

TEST_F(OutputFiles, TitlesAreWrittenByteForByte) {
  LineDataFile file;
  file.create("T", ".XY");
  // The second byte of each pair is also an ASCII letter, so a change of case or encoding on the
  // way would spoil the title.
  const std::string titleX = "\x83\x65\x83\x58\x83\x67 X";  // double-byte characters
  file.writeHeader(" xmin= 0,xmax= 1, ymin= 0,ymax= 1", titleX, "y title");
  file.close();
  EXPECT_EQ(bytes("T.XY"), " xmin= 0,xmax= 1, ymin= 0,ymax= 1\r\n" + titleX + "\r\ny title\r\n");
}

// 20000 segments of three lines each make 60000, above 32767, the largest signed 16-bit number.
// The count has to survive both in the file object and in the tenth line of the parameter file.
TEST_F(OutputFiles, LineCountGoesPastSixteenBits) {
  LineDataFile file;
  file.create("BIG", ".XYA");
  file.writeHeader("h", "", "");
  PointLines points;
  for (int k = 0; k < 20000; ++k) points.segment(float(k), 1.0f, float(k), 2.0f);
  file.append(points);
  file.close();
  EXPECT_EQ(file.lineCount(), 60000);
  writePlotikParameters("BIG.PKA", file.name(), file.lineCount(), window74());
  EXPECT_EQ(lines("BIG.PKA")[9], " 60000 ");
}

TEST_F(OutputFiles, FilesThatCannotBeCreatedStopWithTheirName) {
  LineDataFile file;
  try {
    file.create("NO_SUCH_DIR/RUN", ".XYA");
    FAIL() << "no failure";
  } catch (const RunFailure& f) {
    EXPECT_EQ(f.message, "CANNOT WRITE NO_SUCH_DIR/RUN.XYA");
  }
  try {
    writePlotikParameters("NO_SUCH_DIR/RUN.PKA", "RUN.XYA", 0, window74());
    FAIL() << "no failure";
  } catch (const RunFailure& f) {
    EXPECT_EQ(f.message, "CANNOT WRITE NO_SUCH_DIR/RUN.PKA");
  }
}

// A refused batch must leave nothing behind, not even its finite point (3, 4). Only the single
// point appended before it counts, as one line, since point() adds no empty line. The header is a
// plain h so that a capital N in the file could only come from a number such as INF or NAN.
TEST_F(OutputFiles, NoFileHoldsANonFiniteNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [x, y] : {std::pair{inf, 1.0f}, {1.0f, -inf}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
    LineDataFile file;
    file.create("RUN", ".XYC");
    file.writeHeader("h", "", "");
    PointLines before;
    before.point(1, 2);
    file.append(before);
    try {
      PointLines lines;
      lines.segment(3, 4, x, y);
      file.append(lines);
      // Records the failure without leaving the test, so the file is still closed and the
      // remaining pairs are tried.
      ADD_FAILURE() << "written: " << x << " " << y;
    } catch (const RunFailure& f) {
      EXPECT_EQ(f.message, "NUMBER OUT OF RANGE IN RUN.XYC");
    }
    file.close();
    EXPECT_EQ(file.lineCount(), 1);
    EXPECT_EQ(bytes("RUN.XYC").find("N"), std::string::npos);
  }
  // The header's range text is checked too, not only the points.
  LineDataFile file;
  file.create("RUN", ".XY");
  EXPECT_EQ(kolven::testing::refusalOf([&] { file.writeHeader(" xmin= 0,xmax= INF, ymin= 0,ymax= 1", "", ""); }),
            "NUMBER OUT OF RANGE IN RUN.XY");
}

TEST(RangeLines, PlotWindowBounds) {
  PlotWindow w;
  w.lowerText = "-42";
  w.upperText = "42";
  EXPECT_EQ(plotRangeLine(w), " xmin=-42,xmax=42,ymin=-42,ymax=42");
}

// The upper end is the start plus (n - 1 - remainder) steps. With nx = 11, remainder 1 and rate
// 0.5 from 100, that is 100 + 9 * 0.5 = 104.5. A negative rate puts ymax below ymin, 0.25 - 4 * 2
// = -7.75, and the two are not swapped. Values that are not negative have a blank in the sign's
// place.
TEST(RangeLines, RealValuesOfTheLastSteppedPoint) {
  struct Case {
    int16_t nx, ny, remX, remY;
    float rateX, rateY, x0, y0;
    const char* expected;
  };
  const Case cases[] = {
      {64, 64, 0, 0, 1, 1, 0, 0, " xmin= 0,xmax= 63, ymin= 0,ymax= 63"},
      {64, 64, 0, 0, 1, 1, -5, 0, " xmin=-5,xmax= 58, ymin= 0,ymax= 63"},
      // nx = 11 with step 3 leaves column 11 out; ny = 5 with step 2 leaves none.
      {11, 5, 1, 0, 0.5f, -2, 100, 0.25f, " xmin= 100,xmax= 104.5, ymin= .25,ymax=-7.75"},
      {3, 3, 0, 0, 0.1f, 0.1f, 0, 0, " xmin= 0,xmax= .2, ymin= 0,ymax= .2"},
  };
  for (const Case& c : cases) {
    ParameterSet p;
    p.nx = c.nx;
    p.ny = c.ny;
    p.remainderX = c.remX;
    p.remainderY = c.remY;
    p.reducedRateX = c.rateX;
    p.reducedRateY = c.rateY;
    p.realX0 = c.x0;
    p.realY0 = c.y0;
    EXPECT_EQ(realRangeLine(p), c.expected) << c.nx << "x" << c.ny;
  }
}

TEST_F(OutputFiles, PlotikFileLayout) {
  writePlotikParameters("SAMPLE.PKC", "SAMPLE.XYC", 15, window74());
  std::vector<std::string> l = lines("SAMPLE.PKC");
  ASSERT_EQ(l.size(), 444u);
  // Takes line numbers counted from 1, as an editor shows them; the size asserted above keeps the
  // index in range.
  auto at = [&](int number) { return l[size_t(number - 1)]; };

  EXPECT_EQ(at(1), "Plotik parameters file version 4.10b");
  const std::pair<int, const char*> headers[] = {
      {3, "[Remarks]"},
      {7, "[Data Sizes]"},
      {46, "[Path and Directories]"},
      {65, "[Data Files]"},
      {105, "[Axis Parameters]"},
      {211, "[Data Operators]"},
      {241, "[MathFunction Operators]"},
      {317, "[Mark Styles]"},
      {359, "[Arrow Styles]"},
      {413, "[Caption Styles]"},
      {444, "[End of file]"},
  };
  for (auto [number, text] : headers) EXPECT_EQ(at(number), text) << "line " << number;

  EXPECT_EQ(at(9), "MaxNData");
  EXPECT_EQ(at(10), " 15 ");
  EXPECT_EQ(at(69), "FileNames");
  EXPECT_EQ(at(70), "SAMPLE.XYC");
  EXPECT_EQ(at(121), "AxisMin");
  // The stretched bound and the plain one alternate, twice over, followed by a fixed pair that
  // does not depend on the window.
  EXPECT_EQ(at(122), "-103.6415 -74 -103.6415 -74  0 0");
  EXPECT_EQ(at(123), "AxisMax");
  EXPECT_EQ(at(124), "103.6415 74 103.6415 74  10 10");
  EXPECT_EQ(at(443), "@1SAMPLE.XYC xmin=-74,xmax=74,ymin=-74,ymax=74");

  // Constant lines whose blanks are easy to get wrong.
  EXPECT_EQ(at(12), "9");
  EXPECT_EQ(at(18), " 9");
  EXPECT_EQ(at(20), " 10");
  EXPECT_EQ(at(34), "      X , Y");
  EXPECT_EQ(at(102), "100 100");
  EXPECT_EQ(at(221), "DataMin");
  EXPECT_EQ(at(222).size(), 162u);
  EXPECT_EQ(at(224).size(), 144u);
  EXPECT_EQ(at(149), "[Aixs LogScales]");
  EXPECT_EQ(at(433), "CaptionStrings");
}

TEST_F(OutputFiles, PlotikFileForAnEmptyFigureAndRewrite) {
  PlotWindow w;
  w.W = 0;
  w.U = 10;
  w.lowerText = "0";
  w.upperText = "10";
  w.lowerStretchedText = "0";
  w.upperStretchedText = "14.0056";
  writePlotikParameters("E.PKA", "E.XYA", 99, w);
  writePlotikParameters("E.PKA", "E.XYA", 0, w);  // the second run replaces the first
  std::vector<std::string> l = lines("E.PKA");
  ASSERT_EQ(l.size(), 444u);
  EXPECT_EQ(l[9], " 0 ");
  EXPECT_EQ(l[121], "0 0 0 0  0 0");
  EXPECT_EQ(l[123], "14.0056 10 14.0056 10  10 10");
}

}  // namespace
}  // namespace kolven
