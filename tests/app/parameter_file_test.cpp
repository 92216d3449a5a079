/*
 * Checks that settings survive being written to a parameter file and read back, and that bad files
 * and names are refused with the right message. The tests make and inspect files as raw bytes,
 * while the reader and writer take the path from the settings' own parameterFileName, which has to
 * be set before either call. sampleSettings and kSampleBytes describe the same run and have to
 * change together. The refusal tests also check the fields, since some refusals leave the settings
 * whole and others keep what was read before the break.
 */
#include "app/parameter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/entry_message.h"
#include "core/parameter_set.h"
#include "support/refusal.h"
#include "support/scratch_directory.h"

namespace kolven {
namespace {

namespace fs = std::filesystem;
using kolven::testing::refusalOf;

// The settings of the sample run, with empty titles.
ParameterSet sampleSettings() {
  // The fractions are exact in binary, such as 1.5 and 0.25, so they can be compared with plain
  // equality after a round trip. The titles keep their empty start value.
  ParameterSet p;
  p.dataFileName = "SAMPLE.DAT";
  p.outputBaseName = "SAMPLE";
  p.ny = 64;
  p.nx = 128;
  p.stepY = 1;
  p.stepX = 2;
  p.normalization = "MAX";
  p.dbTransform = "Y";
  p.lowerCutoffDb = -40;
  p.heightFactor = 1.5f;
  p.azimuthDeg = 30;
  p.elevationDeg = 45;
  p.contourSpacing = 5;
  p.runMode = "S";
  p.hiddenLine = "Y";
  p.reducedRateY = 0.5f;
  p.reducedRateX = 0.25f;
  p.realY0 = -10;
  p.realX0 = 0;
  return p;
}

// The first record has fifteen items and the second six: titles, reduced rates and origins. The Y
// value comes before the X value, so 64 is ny and 128 is nx. Fractions have no leading zero, and
// each record ends with CR and LF.
constexpr const char* kSampleBytes =
    "\"SAMPLE.DAT\",\"SAMPLE\",64,128,1,2,\"MAX\",\"Y\",-40,1.5,30,45,5,\"S\",\"Y\"\r\n"
    "\"\",\"\",.5,.25,-10,0\r\n";

struct ParameterFile : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"cfg"};
  // Declared after scratch because it is initialised from it.
  const fs::path dir = scratch.path();

  std::string name(const char* file) const { return (dir / file).string(); }

  void put(const char* file, std::string_view bytes) const { testing::writeBytes(dir / file, bytes); }
  std::string get(const char* file) const { return testing::readBytes(dir / file); }
};

// Compares field by field, so that a failure names the one that differs. parameterFileName is left
// out because the file does not store it.
void expectSameSettings(const ParameterSet& a, const ParameterSet& b) {
  EXPECT_EQ(a.dataFileName, b.dataFileName);
  EXPECT_EQ(a.outputBaseName, b.outputBaseName);
  EXPECT_EQ(a.ny, b.ny);
  EXPECT_EQ(a.nx, b.nx);
  EXPECT_EQ(a.stepY, b.stepY);
  EXPECT_EQ(a.stepX, b.stepX);
  EXPECT_EQ(a.normalization, b.normalization);
  EXPECT_EQ(a.dbTransform, b.dbTransform);
  EXPECT_EQ(a.lowerCutoffDb, b.lowerCutoffDb);
  EXPECT_EQ(a.heightFactor, b.heightFactor);
  EXPECT_EQ(a.azimuthDeg, b.azimuthDeg);
  EXPECT_EQ(a.elevationDeg, b.elevationDeg);
  EXPECT_EQ(a.contourSpacing, b.contourSpacing);
  EXPECT_EQ(a.runMode, b.runMode);
  EXPECT_EQ(a.hiddenLine, b.hiddenLine);
  EXPECT_EQ(a.titleY, b.titleY);
  EXPECT_EQ(a.titleX, b.titleX);
  EXPECT_EQ(a.reducedRateY, b.reducedRateY);
  EXPECT_EQ(a.reducedRateX, b.reducedRateX);
  EXPECT_EQ(a.realY0, b.realY0);
  EXPECT_EQ(a.realX0, b.realX0);
}

TEST_F(ParameterFile, WritesTheTwoRecordsByteForByte) {
  ParameterSet p = sampleSettings();
  p.parameterFileName = name("SAMPLE.CFG");
  // The old file is longer than the new one, so any bytes left from it would show in the
  // comparison.
  put("SAMPLE.CFG", "old contents that are longer than the new file ..............................");
  EXPECT_NO_THROW(writeParameterFile(p));
  EXPECT_EQ(get("SAMPLE.CFG"), kSampleBytes);
}

TEST_F(ParameterFile, ReadsBackWhatWasWritten) {
  ParameterSet p = sampleSettings();
  // The comma separates items outside quotes and must come back as text inside them.
  p.dataFileName = "DATA\\A,B.DAT";
  p.titleY = "Freq, kHz";
  p.titleX = "\x83\x5c-axis";  // double-byte character whose second byte is "\"
  p.heightFactor = 0.1f;
  // Eight digits and an exponent: the file holds 1.234568 for the 1.2345678 given here, so the
  // expected value is changed to match before the comparison. 0.1 has no exact binary form but
  // still comes back as the same float.
  p.azimuthDeg = 1.2345678e-9f;
  p.parameterFileName = name("ROUND.CFG");
  ASSERT_NO_THROW(writeParameterFile(p));

  ParameterSet q;
  q.parameterFileName = p.parameterFileName;
  EXPECT_NO_THROW(readParameterFile(q));
  p.azimuthDeg = 1.234568e-9f;  // seven digits kept
  expectSameSettings(q, p);
}

// Choice texts the menu would not take are kept as stored and written back.
TEST_F(ParameterFile, OddChoiceTextsWriteBackTheSameBytes) {
  const std::string odd =
      "\"SAMPLE.DAT\",\"SAMPLE\",64,128,1,2,\"max\",\"\",-40,1.5,30,45,5,\"x\",\"YES\"\r\n"
      "\"\",\"\",.5,.25,-10,0\r\n";
  put("ODD.CFG", odd);
  ParameterSet q;
  q.parameterFileName = name("ODD.CFG");
  ASSERT_NO_THROW(readParameterFile(q));
  EXPECT_EQ(q.runMode, "x");
  // Writes to a second name, so that the comparison reads new output and not the file put there
  // above.
  q.parameterFileName = name("BACK.CFG");
  ASSERT_NO_THROW(writeParameterFile(q));
  EXPECT_EQ(get("BACK.CFG"), odd);
}

TEST_F(ParameterFile, ReadsItemsNotLines) {
  // One record spread over three lines, the second with blanks before items.
  put("SPLIT.CFG",
      "\"SAMPLE.DAT\",\"SAMPLE\",64,128,1,2\r\n"
      " \"MAX\", \"Y\",-40,1.5,30,45,5,\"S\"\r\n\"Y\"\r\n"
      "\"\",\"\",.5,.25,-10,0\r\n");
  // Starts from fresh settings, so the sample's values have to come from the file.
  ParameterSet q;
  q.parameterFileName = name("SPLIT.CFG");
  EXPECT_NO_THROW(readParameterFile(q));
  expectSameSettings(q, sampleSettings());
}

TEST_F(ParameterFile, OneRecordClearsTitlesAndRatesAndKeepsTheOrigins) {
  put("ONE.CFG", "\"SAMPLE.DAT\",\"SAMPLE\",64,128,1,2,\"MAX\",\"Y\",-40,1.5,30,45,5,\"S\",\"Y\"\r\n\r\n");
  // The fields begin with values that differ from empty or 0, which tells clearing from keeping:
  // titles and rates are reset, the origins 7 and -3 stay. nx starts at 1 to show that the first
  // record was read.
  ParameterSet q = sampleSettings();
  q.titleY = "T";
  q.titleX = "U";
  q.realY0 = 7;
  q.realX0 = -3;
  q.nx = 1;
  q.parameterFileName = name("ONE.CFG");
  EXPECT_NO_THROW(readParameterFile(q));
  EXPECT_EQ(q.nx, 128);
  EXPECT_EQ(q.titleY, "");
  EXPECT_EQ(q.titleX, "");
  EXPECT_EQ(q.reducedRateY, 0.0f);
  EXPECT_EQ(q.reducedRateX, 0.0f);
  EXPECT_EQ(q.realY0, 7.0f);
  EXPECT_EQ(q.realX0, -3.0f);
}

TEST_F(ParameterFile, AThirdLineAndWhatFollowsTheRecordsAreIgnored) {
  // The third record differs from the sample in its names, numbers and choices, so reading it by
  // mistake would show.
  put("THREE.CFG", std::string(kSampleBytes) + "\"X.DAT\",\"X\",1,1,1,1,\"N\",\"N\",0,0,0,0,0,\"M\",\"N\"\r\n");
  ParameterSet r;
  r.parameterFileName = name("THREE.CFG");
  EXPECT_NO_THROW(readParameterFile(r));
  expectSameSettings(r, sampleSettings());

  // An end-of-file mark ends the text.
  put("MARK.CFG", std::string(kSampleBytes) + "\x1a garbage");
  ParameterSet s;
  s.parameterFileName = name("MARK.CFG");
  EXPECT_NO_THROW(readParameterFile(s));
  expectSameSettings(s, sampleSettings());

  // Read no further than two records can need, however long the file.
  put("LONG.CFG", std::string(kSampleBytes) + std::string(1 << 20, 'x'));
  // The run of x follows two complete records and does no harm there. In the next test a far
  // shorter run inside a record is refused as too long.
  ParameterSet t;
  t.parameterFileName = name("LONG.CFG");
  EXPECT_NO_THROW(readParameterFile(t));
  expectSameSettings(t, sampleSettings());
}

// Files that hold no settings, cannot end or are no files at all: a message,
// and no setting changes.
TEST_F(ParameterFile, RefusedFilesChangeNothing) {
  // Opening a FIFO for reading normally waits for a writer, and there is none, so a reader that
  // did so would hang the test.
  ASSERT_EQ(::mkfifo((dir / "PIPE.CFG").c_str(), 0600), 0);
  fs::create_directory(dir / "DIR.CFG");
  // Digits with neither a comma nor a line end, so the item is never complete within the length a
  // record may have.
  const std::string endless(100000, '7');
  put("EMPTY.CFG", "");
  put("BLANK.CFG", "  \r\n\r\n");
  put("MARK.CFG", "\x1a\"A.DAT\"");
  put("ENDLESS.CFG", endless);
  put("LONGTEXT.CFG", "\"A.DAT\",\"" + endless + "\"\r\n");
  // The first record, then a title that runs past any bound.
  const std::string firstLine(kSampleBytes, std::string_view(kSampleBytes).find('\n') + 1);
  put("LONGLINE.CFG", firstLine + "\"" + endless + "\"\r\n");
  struct Case {
    std::string file;
    std::string message;
  };
  const std::string tooLong = "A RECORD IN THE FILE IS TOO LONG";
  // The last two names hold a control character. The one with a zero byte is built with its
  // length, 7, because the string would otherwise end after the A.
  std::vector<Case> cases = {
      {name("EMPTY.CFG"), entryMessage("EMPTY FILE: ", name("EMPTY.CFG"))},
      {name("BLANK.CFG"), entryMessage("EMPTY FILE: ", name("BLANK.CFG"))},
      {name("MARK.CFG"), entryMessage("EMPTY FILE: ", name("MARK.CFG"))},
      {name("ENDLESS.CFG"), tooLong},
      {name("LONGTEXT.CFG"), tooLong},
      {name("LONGLINE.CFG"), tooLong},
      {name("PIPE.CFG"), entryMessage("NO FILE: ", name("PIPE.CFG"))},
      {name("DIR.CFG"), entryMessage("NO FILE: ", name("DIR.CFG"))},
      {name("EMPTY.CFG") + "\x01", "A NAME HOLDS A CONTROL CHARACTER"},
      {std::string("A\0B.CFG", 7), "A NAME HOLDS A CONTROL CHARACTER"},
  };
  // Device files, which are no regular files and must be refused like the FIFO; /dev/zero would
  // never come to an end. One that the system lacks is skipped.
  for (const char* device : {"/dev/zero", "/dev/full"})
    if (fs::exists(device)) cases.push_back({device, std::string("NO FILE: ") + device});
  for (const Case& c : cases) {
    // Fresh settings for each case, so that a change made by one cannot carry over into the next.
    ParameterSet q = sampleSettings();
    q.parameterFileName = c.file;
    EXPECT_EQ(refusalOf([&] { readParameterFile(q); }), c.message) << c.file;
    expectSameSettings(q, sampleSettings());
  }
}

TEST_F(ParameterFile, FileEndingInsideARecordKeepsWhatWasRead) {
  put("SHORT.CFG", "\"SAMPLE.DAT\",\"SAMPLE\",64\r\n");
  ParameterSet q;
  // A value to recognise: the file ends after its third item, before nx, so the 9 must remain
  // while the items before it are stored.
  q.nx = 9;
  q.parameterFileName = name("SHORT.CFG");
  EXPECT_EQ(refusalOf([&] { readParameterFile(q); }), "FILE ENDS INSIDE A RECORD");
  EXPECT_EQ(q.dataFileName, "SAMPLE.DAT");
  EXPECT_EQ(q.ny, 64);
  EXPECT_EQ(q.nx, 9);

  // The same settings object goes on through the following files, so each expected value depends
  // on the reads before it. Here nx becomes 8 before the open quote is met.
  put("OPEN.CFG", "\"SAMPLE.DAT\",\"SAMPLE\",32,8,1,2,\"MAX\r\n");
  q.parameterFileName = name("OPEN.CFG");
  EXPECT_EQ(refusalOf([&] { readParameterFile(q); }), "A TEXT IN THE FILE HAS NO END QUOTE");
  EXPECT_EQ(q.nx, 8);

  // 99999 is beyond the 16-bit limit of 32767, so nx keeps the 8 from the file before.
  put("BIG.CFG", "\"A.DAT\",\"A\",64,99999,1,2,\"MAX\",\"Y\",-40,1.5,30,45,5,\"S\",\"Y\"\r\n");
  q.parameterFileName = name("BIG.CFG");
  EXPECT_EQ(refusalOf([&] { readParameterFile(q); }), "NUMBER TOO LARGE IN THE FILE");
  EXPECT_EQ(q.nx, 8);

  // Reals beyond single precision as well, in either record; the field keeps
  // its value.
  q.heightFactor = 7;
  // The largest single-precision number is about 3.4028E38, so 3.5E38 is just beyond it. nx comes
  // earlier in the record and has already become 32.
  put("REAL.CFG", "\"A.DAT\",\"A\",64,32,1,2,\"MAX\",\"Y\",-40,3.5E38,30,45,5,\"S\",\"Y\"\r\n");
  q.parameterFileName = name("REAL.CFG");
  EXPECT_EQ(refusalOf([&] { readParameterFile(q); }), "NUMBER TOO LARGE IN THE FILE");
  EXPECT_EQ(q.nx, 32);
  EXPECT_EQ(q.heightFactor, 7);
  q.realX0 = 3;
  // Only the very last item is too large. realY0 just before it is stored as -1, and realX0 keeps
  // the 3 set above.
  put("REAL2.CFG", "\"A.DAT\",\"A\",64,32,1,2,\"MAX\",\"Y\",-40,1.5,30,45,5,\"S\",\"Y\"\r\n\"\",\"\",1,1,-1,-1E39\r\n");
  q.parameterFileName = name("REAL2.CFG");
  EXPECT_EQ(refusalOf([&] { readParameterFile(q); }), "NUMBER TOO LARGE IN THE FILE");
  EXPECT_EQ(q.realY0, -1);
  EXPECT_EQ(q.realX0, 3);
}

TEST_F(ParameterFile, MissingOrUnwritableFilesAreReported) {
  ParameterSet q = sampleSettings();
  // Blanks after the name are dropped, so the message shows the name without them.
  q.parameterFileName = name("NONE.CFG") + "   ";
  EXPECT_EQ(refusalOf([&] { readParameterFile(q); }), entryMessage("NO FILE: ", name("NONE.CFG")));
  expectSameSettings(q, sampleSettings());

  // The directory does not exist, so the file cannot be created.
  q.parameterFileName = name("NO_DIR/X.CFG");
  EXPECT_EQ(refusalOf([&] { writeParameterFile(q); }), entryMessage("CANNOT WRITE ", name("NO_DIR/X.CFG")));
}

TEST_F(ParameterFile, TextWithADoubleQuoteIsNotWritten) {
  ParameterSet p = sampleSettings();
  p.dataFileName = "A\"B.DAT";
  p.parameterFileName = name("Q.CFG");
  // A good file already stands under the name. It must keep its bytes, so the quote has to be
  // found before the file is opened for writing.
  put("Q.CFG", kSampleBytes);
  EXPECT_EQ(refusalOf([&] { writeParameterFile(p); }), "A TEXT HOLDS A QUOTE: NOT SAVED");
  EXPECT_EQ(get("Q.CFG"), kSampleBytes);
}

}  // namespace
}  // namespace kolven
