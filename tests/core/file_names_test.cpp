/*
 * Checks which base names can name output files, and which names are refused for their characters.
 */
#include "core/file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/refusal.h"

namespace kolven {
namespace {

TEST(FileNames, BaseNamesThatNameTheirFiles) {
  struct Case {
    std::string base;
    bool names;
  };
  const Case cases[] = {
      {"RUN", true}, {"SUB\\RUN", true}, {"A:RUN  ", true},  {".HIDDEN", true},  // a name the user chose, dot and all
      {"R.1", true}, {"\x95\x5C", true},  // one double-byte character ending in 0x5C
      {"", false},   {"   ", false},     {"SUB\\", false},   {"SUB/ ", false},  {"A:", false},
      {".", false},  {"..", false},      {"SUB\\..", false}, {"RUN*", false},   {"R?N", false},
  };
  // Trailing blanks do not count as a name, so "SUB/ " fails like "SUB\".
  for (const Case& c : cases) EXPECT_EQ(namesOutputFiles(c.base), c.names) << c.base;
}

TEST(FileNames, ControlCharactersAreRefused) {
  using kolven::testing::refusalOf;
  EXPECT_EQ(refusalOf([] { refuseControlCharacters("A:\\DATA\\\x95\x5C.DAT"); }), std::nullopt);
  // The explicit length 3 keeps the zero byte; from the bare literal the string would end after
  // "A".
  for (const std::string& name : {std::string("A\0B", 3), std::string("A\x1B"), std::string("\x7F")})
    EXPECT_EQ(refusalOf([&] { refuseControlCharacters(name); }), "A NAME HOLDS A CONTROL CHARACTER");
}

}  // namespace
}  // namespace kolven
