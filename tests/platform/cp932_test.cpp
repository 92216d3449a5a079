#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kolven::platform {
namespace {

TEST(Cp932, TypedTextBecomesCodePageBytes) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  const Case cases[] = {
      {"A1 z~", "A1 z~"},
      {"あ日本", "\x82\xA0\x93\xFA\x96\x7B"},
      {"ｶﾟ", "\xB6\xDF"},  // half-width katakana are single bytes
      {"①", "\x87\x40"},
      {"￢", "\x81\xCA"},  // also at 0xEEF9 and 0xFA54: the lowest wins
      {"纊", "\xFA\x5C"},  // also at 0xED40, a row the encoders avoid
      {"€x", "x"},         // not in the code page: left out
      {"\xFF"
       "a",
       "a"},  // malformed UTF-8 is skipped
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToCp932(c.utf8), c.bytes) << c.utf8;
}

TEST(Cp932, BytesDecodeToUtf8AndBack) {
  const std::string bytes = "KOLVEN \x82\xA0\x83\x4A\xB1\x87\x40\x81\x5F";
  const std::string utf8 = cp932ToUtf8(bytes);
  EXPECT_EQ(utf8, "KOLVEN あカｱ①＼");
  EXPECT_EQ(utf8ToCp932(utf8), bytes);
  EXPECT_EQ(cp932ToUtf8("\x85\x40\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // no such characters
}

}  // namespace
}  // namespace kolven::platform
