#include "core/entry_message.h"

#include <gtest/gtest.h>

namespace kolven {
namespace {

TEST(EntryMessage, FitsTheEntryLine) {
  EXPECT_EQ(entryMessage("CANNOT WRITE ", "A.XYA"), "CANNOT WRITE A.XYA");
  std::string longName(60, 'N');
  EXPECT_EQ(entryMessage("CANNOT WRITE ", longName), "CANNOT WRITE " + std::string(25, 'N'));
  // A double-byte character that would be split at the edge is left out whole.
  std::string name = std::string(24, 'N') + "\x83\x65" + "X";
  EXPECT_EQ(entryMessage("CANNOT WRITE ", name), "CANNOT WRITE " + std::string(24, 'N'));
}

TEST(EntryMessage, ChosenNamesLoseTheirPadding) {
  EXPECT_EQ(entryMessage("NO FILE: ", "TEST.DAT      "), "NO FILE: TEST.DAT");
  EXPECT_EQ(entryMessage("STEP MUST BE 1 OR MORE"), "STEP MUST BE 1 OR MORE");
}

}  // namespace
}  // namespace kolven
