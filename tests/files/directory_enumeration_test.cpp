/*
 * Checks directory enumeration against real files in a temporary tree. A sequence of 0 starts a
 * search from the pattern, and a nonzero one continues the search held in the record. An empty
 * name ends it, with attribute and sequence back at 0, so the same variables can start the next
 * search.
 */
#include "files/directory_enumeration.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "temp_tree.h"

namespace kolven {
namespace {

using Entries = std::vector<std::pair<std::string, int16_t>>;

// Calls the enumeration as the chooser does: one start, then on until an
// empty name; each step's sequence must be the number of entries so far.
Entries enumerate(std::string_view pattern, SearchRecord& record) {
  Entries out;
  int16_t attribute = -1, sequence = 0;
  for (std::string name = findDirectoryEntry(pattern, attribute, record, sequence); !name.empty();
       name = findDirectoryEntry({}, attribute, record, sequence)) {
    out.emplace_back(name, attribute);
    EXPECT_EQ(sequence, int16_t(out.size()));
  }
  EXPECT_EQ(attribute, 0);
  EXPECT_EQ(sequence, 0);
  return out;
}

class DirectoryEnumeration : public testing::TempTree {};

TEST_F(DirectoryEnumeration, ListsMatchesInOrderThenEnds) {
  directory("Sub/inner");
  file("TEST.DAT");
  file("other.dat");
  file("notes.txt");
  file("Sub/x.dat");
  SearchRecord record;
  // The order ignores case: by byte value "TEST.DAT" would come before "other.dat".
  EXPECT_EQ(enumerate("*.dat", record), (Entries{{"other.dat", 32}, {"TEST.DAT", 32}}));
  EXPECT_EQ(enumerate("SUB\\*.*", record), (Entries{{".", 16}, {"..", 16}, {"inner", 16}, {"x.dat", 32}}));
  EXPECT_EQ(enumerate("a:sub/*.DAT", record), (Entries{{"x.dat", 32}}));
}

TEST_F(DirectoryEnumeration, FailureEndsAtOnce) {
  file("TEST.DAT");
  // No match, a missing directory, a file used as a directory, and an empty pattern, which fails
  // here because sequence 0 makes it a start.
  for (const char* pattern : {"*.xyz", "MISSING\\*.*", "TEST.DAT\\*.*", ""}) {
    SearchRecord record;
    // The nonzero attribute shows that a failed start resets it.
    int16_t attribute = 7, sequence = 0;
    EXPECT_EQ(findDirectoryEntry(pattern, attribute, record, sequence), "") << pattern;
    EXPECT_EQ(attribute, 0);
    EXPECT_EQ(sequence, 0);
  }
}

TEST_F(DirectoryEnumeration, SequenceZeroAbandonsTheSearchInTheRecord) {
  file("A.DAT");
  file("B.DAT");
  file("C.CFG");
  SearchRecord record;
  int16_t attribute = 0, sequence = 0;
  EXPECT_EQ(findDirectoryEntry("*.DAT", attribute, record, sequence), "A.DAT");
  // B.DAT is still pending, but 0 makes the next call a fresh start.
  sequence = 0;
  EXPECT_EQ(findDirectoryEntry("*.CFG", attribute, record, sequence), "C.CFG");
  EXPECT_EQ(sequence, 1);
  EXPECT_EQ(findDirectoryEntry("*.DAT", attribute, record, sequence), "");  // pattern unused when continuing
  EXPECT_EQ(sequence, 0);
}

}  // namespace
}  // namespace kolven
