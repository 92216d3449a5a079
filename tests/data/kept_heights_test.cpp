/*
 * Checks that reading the height file in pieces on several threads gives the same grid, or the
 * same refusal message, as one scan from front to back. scanWhole supplies the expected result and
 * readInPieces the actual one; expectEveryCutLikeTheWhole compares them for each pairing of thread
 * count and piece size. A test using that comparison calls data first, which writes the file and
 * sets the parameters and bytes both readings need. The last test checks instead that a stop ends
 * the reading.
 */
#include "data/kept_heights.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/failure_messages.h"
#include "core/number_format.h"
#include "core/run_failure.h"
#include "data/data_reader.h"
#include "data/item_scanner.h"
#include "platform/machine.h"
#include "platform/stop_signal.h"
#include "support/scratch_directory.h"
#include "support/stop_after.h"

namespace kolven {
namespace {

using namespace std::string_literals;

// What one scan of all the bytes in hand gives: the values of the items up to
// the first fault before the last one wanted, or the message of that fault.
struct Reading {
  std::vector<float> values;
  std::string message;
};

Reading scanWhole(const std::string& bytes, int64_t wanted, const std::string& name) {
  Reading r;
  ItemScanner scanner(bytes);
  std::string_view item;
  // Ends once enough values are in, so a fault behind the data does not count: "1 2 3 4 -1E+39"
  // read for 2 by 2 points gives four values and no message.
  while (int64_t(r.values.size()) < wanted) {
    // Messages count items from 1: in "1 2 1E+39 4" the refused item is number 3.
    const std::string k = std::to_string(r.values.size() + 1);
    switch (scanner.next(item)) {
      case ItemScanner::Next::Item:
        break;
      case ItemScanner::Next::End:
        r.message = dataEndsEarly(int64_t(r.values.size()), wanted).message;
        return r;
      case ItemScanner::Next::TooLong:
        r.message = failure(Failure::ValueTooLong, {k}).message;
        return r;
      case ItemScanner::Next::NotText:
        r.message = failure(Failure::DataFileNotText, {name}).message;
        return r;
    }
    const std::optional<float> value = parseNumberInRange(item);
    if (!value) {
      r.message = failure(Failure::ValueOutOfRange, {k}).message;
      return r;
    }
    r.values.push_back(*value);
  }
  return r;
}

class KeptHeightsTest : public ::testing::Test {
 protected:
  void data(const std::string& text, int16_t nx, int16_t ny, int16_t stepX = 1, int16_t stepY = 1) {
    bytes = text;
    params.nx = nx;
    params.ny = ny;
    params.stepX = stepX;
    params.stepY = stepY;
    kolven::testing::writeBytes(scratch.path() / "PIECES.DAT", bytes);
    params.dataFileName = scratch.file("PIECES.DAT");
  }

  // The grid read in pieces, or the message of the refusal.
  Reading readInPieces(const ReadPieces& pieces) {
    platform::FileReader file;
    EXPECT_TRUE(file.open(params.dataFileName));
    prepareSurfaceGrid(params, grid);
    Reading r;
    // Only a RunFailure becomes a message; another exception leaves this function and fails the
    // test. The heights stay in grid, and the values of the returned Reading are left empty.
    try {
      readKeptHeights(params, file, grid, pieces);
    } catch (const RunFailure& f) {
      r.message = f.message;
    }
    return r;
  }

  // Reads the file every way and compares each with the whole scan.
  void expectEveryCutLikeTheWhole(const std::string& what, std::initializer_list<int64_t> pieceSizes) {
    const Reading whole = scanWhole(bytes, int64_t(params.nx) * params.ny, params.dataFileName);
    for (int threads : {1, 2, 3, 8}) {
      for (int64_t pieceBytes : pieceSizes) {
        const Reading got = readInPieces({threads, pieceBytes});
        const std::string where =
            what + ", " + std::to_string(threads) + " threads, pieces of " + std::to_string(pieceBytes);
        ASSERT_EQ(got.message, whole.message) << where;
        if (!whole.message.empty()) continue;
        // The file holds ny values for each x in turn, and the grid counts from 1. With steps 3
        // and 2 and ny 9, point (2,3) must be value (2 - 1) * 3 * 9 + (3 - 1) * 2 = 31.
        for (int i = 1; i <= grid.pointsX; ++i)
          for (int j = 1; j <= grid.pointsY; ++j)
            ASSERT_EQ(grid.z(i, j), whole.values[size_t((i - 1) * params.stepX) * params.ny + (j - 1) * params.stepY])
                << where << " at " << i << "," << j;
      }
    }
  }

  kolven::testing::ScratchDirectory scratch{"pieces"};
  platform::Machine machine;
  // Built from machine, so it has to be declared after it; members are destroyed in reverse order,
  // which ends scope while machine still exists.
  platform::ScopedMachine scope{machine};
  ParameterSet params;
  SurfaceGrid grid;
  std::string bytes;
};

TEST_F(KeptHeightsTest, EveryCutGivesWhatTheWholeScanGives) {
  const std::string tooLong(ItemScanner::kMaxItemBytes + 1, '5');
  struct Case {
    const char* what;
    std::string text;
    int16_t nx, ny;
  };
  // The place of a fault decides its effect. "1 2 3 4\0" is refused for 2 by 2 points because the
  // 4 runs into the NUL, while in "1 2 3 4\r\n\0" the 4 is already complete and the NUL comes too
  // late to matter.
  const Case cases[] = {
      {"empty items", ",,1,,2\r\n\r\n3,\r\n4,", 3, 3},
      {"line ends", "1\r\n2\r3\n4\r\n\r5\n\n6\r\r\n7", 2, 5},
      {"long blank runs",
       "1" + std::string(40, ' ') + "2" + std::string(30, '\t') + "\r\n" + std::string(25, ' ') + "3 \t 4" +
           std::string(33, ' '),
       2, 2},
      {"blanks before commas", "1 ,2  ,  3\t,\r\n4 , ,5  \r\n,6", 4, 2},
      {"items longer than a piece",
       "1 " + std::string(40, '0') + "12 -" + std::string(30, '3') + "E-20,x" + std::string(20, 'y') + " 5", 5, 1},
      {"item over the bound", "1 2 " + tooLong + " 4", 2, 2},
      {"item over the bound after the data", "1 2 3 4 " + tooLong, 2, 2},
      {"item over the bound, then no text", "1 2 " + tooLong + "\0 4"s, 2, 2},
      {"end mark",
       "1 2\r\n3\x1a"
       "4 5 6",
       3, 2},
      {"end mark after the data", "1 2 3 4\x1a\x1a junk", 2, 2},
      {"no text inside",
       "1 2\r\n3\0"
       "4 5 6"s,
       3, 2},
      {"DEL inside", "1 2 3 \x7f 5 6", 2, 3},
      {"no text after the data", "1 2 3 4\r\n\0\x01\x7f\xff"s, 4, 1},
      {"no text at once after the last value", "1 2 3 4\0"s, 2, 2},
      {"out of range inside", "1 2 1E+39 4", 2, 2},
      {"out of range after the data", "1 2 3 4 -1E+39 \0"s, 2, 2},
      {"too few", "1 2 3\r\n4 5", 3, 2},
      {"nothing", "", 1, 1},
      {"only blanks", "   \t  ", 1, 1},
      {"double-byte text", "\x82\xa0,1 \x83\x5c 2\r\n\x81\x40 3\x88\x9f,4", 3, 2},
  };
  for (const Case& c : cases) {
    data(c.text, c.nx, c.ny);
    expectEveryCutLikeTheWhole(c.what, {1, 2, 3, 5, 7, 64, 1 << 20});
  }
}

TEST_F(KeptHeightsTest, StepsKeepTheSamePointsWhateverTheCuts) {
  std::string text;
  // Lines end after every fourth value although each x has nine, so only the order of the values
  // can place them. Each value equals its own index, so a wrong height tells which value was
  // taken.
  for (int k = 0; k < 7 * 9; ++k) text += std::to_string(k) + (k % 4 == 3 ? "\r\n" : k % 5 == 0 ? " , " : " ");
  data(text, 7, 9, 3, 2);
  expectEveryCutLikeTheWhole("steps", {1, 4, 9, 100});
}

// Random texts of the pieces above, against the whole scan.
TEST_F(KeptHeightsTest, RandomTextsReadAsTheWholeScanReadsThem) {
  const std::vector<std::string> items = {"1", "-2.5", "3E2", ".5", "abc", "0007", "-0", "\x82\xa0", "12345678901"};
  const std::vector<std::string> separators = {
      " ", "  ", "\t", ",", " ,", ", ", "\r\n", "\r", "\n", "\r\r\n", std::string(17, ' ')};
  const std::vector<std::string> rare = {"\x1a", "\0"s, "\x7f", "1E+39", std::string(25, '9') + ".5E-30", ",,"};
  // The fixed seed gives the same texts on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(13);
  auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  for (int text = 0; text < 150; ++text) {
    // Hides the fixture's member of the same name; data copies this text into that member, which
    // the comparison reads.
    std::string bytes;
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int k = 0; k < count; ++k) {
      bytes += std::uniform_int_distribution<int>(0, 30)(random) == 0 ? pick(rare) : pick(items);
      bytes += pick(separators);
    }
    // Up to 6 * 8 = 48 values are wanted from at most 40 draws, so texts that end early are among
    // those tried.
    const auto nx = int16_t(std::uniform_int_distribution<int>(1, 6)(random));
    const auto ny = int16_t(std::uniform_int_distribution<int>(1, 8)(random));
    data(bytes, nx, ny);
    expectEveryCutLikeTheWhole("text " + std::to_string(text) + " " + ::testing::PrintToString(bytes), {1, 3, 8, 29});
  }
}

// F10 while the pieces are read: the stop leaves, with no thread left behind.
TEST_F(KeptHeightsTest, StopKeyEndsTheReadingOnEveryThreadCount) {
  std::string text;
  // 40,000 values of at least three bytes each make 120,000 bytes or more, many times the 4096
  // asked for as piece size below.
  for (int k = 0; k < 200 * 200; ++k) text += std::to_string(k % 977) + "\r\n";
  data(text, 200, 200);
  for (int threads : {1, 4}) {
    kolven::testing::StopAfter stop(2);
    machine.presenter = &stop;
    platform::FileReader file;
    ASSERT_TRUE(file.open(params.dataFileName));
    prepareSurfaceGrid(params, grid);
    EXPECT_THROW(readKeptHeights(params, file, grid, {threads, 4096}), platform::StopSignal) << threads;
    // presenter points at stop, which lives for one pass of the loop, so it is cleared before stop
    // is destroyed.
    machine.presenter = nullptr;
  }
}

}  // namespace
}  // namespace kolven
