/*
 * Checks what applyRefreshDefaults fills in on a ParameterSet and how roundToInteger narrows a
 * float to int16_t. The refresh tests set a few fields, call applyRefreshDefaults and compare what
 * it left: a rate of zero turns into 1, and an empty output base name is taken from the parameter
 * file name. A set keeps its values between calls, so the order of assignments and calls within a
 * test matters.
 */
#include "core/parameter_set.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolven {
namespace {

TEST(ParameterSet, StartValuesShowRatesAsOne) {
  ParameterSet p;
  EXPECT_EQ(p.nx, 0);
  EXPECT_EQ(p.heightFactor, 0.0f);
  EXPECT_TRUE(p.outputBaseName.empty());
  applyRefreshDefaults(p);
  EXPECT_EQ(p.reducedRateY, 1.0f);
  EXPECT_EQ(p.reducedRateX, 1.0f);
  EXPECT_TRUE(p.outputBaseName.empty());
}

TEST(ParameterSet, ReducedRatesOnlyExactZeroChanges) {
  ParameterSet p;
  p.reducedRateY = -2;
  p.reducedRateX = 1e-30f;
  applyRefreshDefaults(p);
  EXPECT_EQ(p.reducedRateY, -2.0f);
  EXPECT_EQ(p.reducedRateX, 1e-30f);
  // Negative zero compares equal to 0 and so becomes 1 too, while the tiny 1e-30 above is kept.
  p.reducedRateX = -0.0f;
  applyRefreshDefaults(p);
  EXPECT_EQ(p.reducedRateX, 1.0f);
}

TEST(ParameterSet, BaseNameFromParameterFileName) {
  struct Case {
    const char* parameterFile;
    const char* base;
  };
  const Case cases[] = {
      {"A:\\DATA\\RUN1.CFG", "A:\\DATA\\RUN1"},
      {"RUN1", "RUN1"},
      {"RUN1.CFG.BAK", "RUN1"},
      // The first "." of the file's own name counts, not one of its directories.
      {"DIR.X\\RUN1.CFG", "DIR.X\\RUN1"},
      {"..\\RUN1.CFG", "..\\RUN1"},
      {"./sub/Run1.cfg", "./sub/Run1"},
      {"sub/./Run1.cfg", "sub/./Run1"},
      {"SUB\\.CFG", ""},
      {".CFG", ""},
      {"", ""},
      {"NOEXT         ", "NOEXT"},  // a chosen name's padding is no part of it
      {"              ", ""},       // the empty cell of the chooser
      {"SUB\\*.*", ""},             // a directory being walked names no file
      {"DATA\\T???.CFG", ""},
  };
  for (const Case& c : cases) {
    ParameterSet p;
    p.parameterFileName = c.parameterFile;
    applyRefreshDefaults(p);
    EXPECT_EQ(p.outputBaseName, c.base) << c.parameterFile;
  }
}

TEST(ParameterSet, TypedBaseNameIsKept) {
  ParameterSet p;
  p.parameterFileName = "RUN1.CFG";
  applyRefreshDefaults(p);
  EXPECT_EQ(p.outputBaseName, "RUN1");
  // The base name is no longer empty, so the second call keeps RUN1 although the file name has
  // changed.
  p.parameterFileName = "OTHER.CFG";
  applyRefreshDefaults(p);
  EXPECT_EQ(p.outputBaseName, "RUN1");
}

TEST(ParameterSet, RoundToIntegerHalvesToEven) {
  struct Case {
    float value;
    int expected;
  };
  // A half goes to its even neighbour: 40.5 gives 40, 41.5 gives 42. At the lower end -32768.5
  // still rounds to -32768, which fits.
  const Case cases[] = {{40.5f, 40},       {41.5f, 42},         {2.5f, 2},          {3.5f, 4},  {-2.5f, -2},
                        {-3.5f, -4},       {40.4999f, 40},      {0.5f, 0},          {-0.5f, 0}, {32767.0f, 32767},
                        {32767.4f, 32767}, {-32768.0f, -32768}, {-32768.5f, -32768}};
  for (const Case& c : cases) {
    std::optional<int16_t> r = roundToInteger(c.value);
    ASSERT_TRUE(r.has_value()) << c.value;
    EXPECT_EQ(*r, c.expected) << c.value;
  }
  // 32767.5 has 32768 as its even neighbour, one more than int16_t holds, so there is no result.
  for (float outside : {32767.5f, 32768.0f, -32769.0f, -32768.6f, 1e30f, -INFINITY, NAN}) {
    EXPECT_FALSE(roundToInteger(outside).has_value()) << outside;
  }
}

}  // namespace
}  // namespace kolven
