/*
 * Checks the path of surface heights from the first scan to the contour limits. columnOf builds a
 * small grid and records its extremes and level steps; conditionHeights then normalises the
 * heights, converts them to decibels, does both or leaves them, and brings the recorded values up
 * to date. contourLevelCount and checkContourBounds work on those recorded values, while
 * heightExtent looks at the heights themselves. Settings that cannot give finite heights, or grids
 * with too many levels, end in a RunFailure whose message is compared.
 */
#include "data/conditioning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/run_failure.h"
#include "support/refusal.h"

namespace kolven {
namespace {

// One column of heights, as the reader leaves it before conditioning.
SurfaceGrid columnOf(const std::vector<float>& heights, float contourSpacing = 10) {
  SurfaceGrid g;
  g.pointsX = 1;
  g.pointsY = int16_t(heights.size());
  // Points count from 1, so the array has a spare column and a spare place per column: 2 times
  // (points + 1) values.
  g.heights.assign(2 * (heights.size() + 1), 0.0f);
  for (size_t j = 0; j < heights.size(); ++j) g.z(1, int(j) + 1) = heights[j];
  // The extremes come first because the level steps are the extremes divided by the spacing and
  // rounded down.
  recordExtremes(g);
  recordLevelSteps(g, contourSpacing);
  return g;
}

std::vector<float> heightsOf(const SurfaceGrid& g) {
  std::vector<float> h;
  for (int j = 1; j <= g.pointsY; ++j) h.push_back(g.z(1, j));
  return h;
}

// The spacing here is the one conditionHeights uses when it records new level steps; the one given
// to columnOf serves only the first scan.
ParameterSet settings(const char* normalization, const char* db, float cutoff = 40, float spacing = 10) {
  ParameterSet p;
  p.normalization = normalization;
  p.dbTransform = db;
  p.lowerCutoffDb = cutoff;
  p.contourSpacing = spacing;
  return p;
}

TEST(CutoffFactor, SignOfTheCutoffDoesNotMatter) {
  // The factor is 10 to the power of -|cutoff| / 20, so 40 dB gives 0.01 and 20 dB gives 0.1.
  EXPECT_EQ(cutoffFactor(40), 0.01f);
  EXPECT_EQ(cutoffFactor(-40), 0.01f);
  EXPECT_EQ(cutoffFactor(0), 1.0f);
  EXPECT_EQ(cutoffFactor(20), 0.1f);
}

TEST(FirstScan, StartValuesAndStrictComparisons) {
  // The scan starts with a maximum of -1e9 and a minimum of 1e9, and a height replaces them only
  // when it lies strictly beyond.
  SurfaceGrid g = columnOf({3, -2, 7, 7});
  EXPECT_EQ(g.recordedMax, 7);
  EXPECT_EQ(g.recordedMin, -2);
  // Heights beyond the start values never replace them.
  g = columnOf({-2e9f, -3e9f});
  EXPECT_EQ(g.recordedMax, -1e9f);
  EXPECT_EQ(g.recordedMin, -3e9f);
  g = columnOf({2e9f});
  // 2e9 is not below the start value 1e9, so the minimum stays there.
  EXPECT_EQ(g.recordedMin, 1e9f);
}

TEST(LevelSteps, FloorTowardsMinusInfinity) {
  // 25 / 10 is 2.5 and gives 2; -3 / 10 is -0.3 and gives -1, where cutting off the fraction would
  // give 0.
  SurfaceGrid g = columnOf({25, -3}, 10);
  EXPECT_EQ(g.highestLevelStep, 2);
  EXPECT_EQ(g.lowestLevelStep, -1);
  g = columnOf({-25, -30}, 10);
  EXPECT_EQ(g.highestLevelStep, -3);
  EXPECT_EQ(g.lowestLevelStep, -3);
  // A negative spacing turns the steps round: 25 / -10 gives -3 and -3 / -10 gives 0, so the
  // "highest" step is the lower one.
  g = columnOf({25, -3}, -10);
  EXPECT_EQ(g.highestLevelStep, -3);
  EXPECT_EQ(g.lowestLevelStep, 0);
}

TEST(Conditioning, LinearDataStayAsRead) {
  SurfaceGrid g = columnOf({0.001f, 0.5f, 2});
  EXPECT_FALSE(conditionHeights(settings("N", "N"), g));
  EXPECT_EQ(heightsOf(g), (std::vector<float>{0.001f, 0.5f, 2}));
  EXPECT_EQ(g.recordedMax, 2);
}

TEST(Conditioning, OtherTextsLeaveTheHeights) {
  SurfaceGrid g = columnOf({0.5f, 2});
  // The result tells whether the heights were converted; "max" in lower case and an empty dB text
  // are no known choice.
  EXPECT_FALSE(conditionHeights(settings("max", "Y"), g));
  EXPECT_FALSE(conditionHeights(settings("N", ""), g));
  EXPECT_EQ(heightsOf(g), (std::vector<float>{0.5f, 2}));
}

TEST(Conditioning, DecibelsRaiseLowHeightsToTheCutoff) {
  // The cutoff factor is 0.01. 0.001, 0 and -3 lie below it and become -40, while 0.5 becomes 20 *
  // log10(0.5) = -6.0206.
  SurfaceGrid g = columnOf({0.001f, 0.5f, 2, 0, -3});
  EXPECT_TRUE(conditionHeights(settings("N", "Y", -40), g));
  const std::vector<float> h = heightsOf(g);
  EXPECT_EQ(h[0], -40);
  EXPECT_NEAR(h[1], -6.0206, 5e-5);
  EXPECT_NEAR(h[2], 6.0206, 5e-5);
  EXPECT_EQ(h[3], -40);
  EXPECT_EQ(h[4], -40);
  EXPECT_EQ(g.recordedMax, h[2]);
  EXPECT_EQ(g.recordedMin, -40);
  // The steps are taken from the new decibel extremes: 6.02 / 10 gives 0 and -40 / 10 gives -4.
  EXPECT_EQ(g.highestLevelStep, 0);
  EXPECT_EQ(g.lowestLevelStep, -4);
}

TEST(Conditioning, DecibelsOfAGridBelowTheCutoffAreFlat) {
  SurfaceGrid g = columnOf({0.001f, 0.005f, -1});
  conditionHeights(settings("N", "Y", -40), g);
  EXPECT_EQ(heightsOf(g), (std::vector<float>{-40, -40, -40}));
  EXPECT_EQ(g.recordedMax, -40);
  EXPECT_EQ(g.recordedMin, -40);
}

TEST(Conditioning, NormalisationDividesByTheMaximumAndScansAgain) {
  SurfaceGrid g = columnOf({2, 4, -1});
  EXPECT_TRUE(conditionHeights(settings("MAX", "N"), g));
  EXPECT_EQ(heightsOf(g), (std::vector<float>{0.5f, 1, -0.25f}));
  EXPECT_EQ(g.recordedMax, 1);
  EXPECT_EQ(g.recordedMin, -0.25f);
  EXPECT_EQ(g.highestLevelStep, 0);
  // The division by 4 makes the minimum -0.25, and -0.25 / 10 rounds down to -1.
  EXPECT_EQ(g.lowestLevelStep, -1);
}

TEST(Conditioning, NormalisedDecibelsScaledToTheCutoff) {
  // 0.5 / 2 is 0.25, or -12.0412 dB, and divided by the cutoff of 40 that is -0.30103. 0.001 / 2
  // falls below the factor 0.01 and ends at -1.
  SurfaceGrid g = columnOf({0.001f, 0.5f, 2});
  EXPECT_TRUE(conditionHeights(settings("MAX", "Y", 40), g));
  const std::vector<float> h = heightsOf(g);
  EXPECT_EQ(h[0], -1);
  EXPECT_NEAR(h[1], -0.30103, 1e-6);
  EXPECT_EQ(h[2], 0);
  EXPECT_EQ(g.recordedMax, 0);
  // The heights now run from -1 to 0, but the recorded extremes stay in decibels, and so do the
  // level steps.
  EXPECT_EQ(g.recordedMin, -40);
  EXPECT_EQ(g.highestLevelStep, 0);
  EXPECT_EQ(g.lowestLevelStep, -4);
}

TEST(Conditioning, NormalisedMinimumAboveTheCutoffStaysInDecibels) {
  SurfaceGrid g = columnOf({1, 4});
  conditionHeights(settings("MAX", "Y", -40, 5), g);
  EXPECT_NEAR(g.recordedMin, -12.0412, 5e-5);
  EXPECT_NEAR(g.z(1, 1), -12.0412 / 40, 1e-6);
  // The spacing of 5 from the settings counts here: -12.0412 / 5 is -2.4, which rounds down to -3.
  EXPECT_EQ(g.lowestLevelStep, -3);
  EXPECT_EQ(g.highestLevelStep, 0);
}

TEST(Conditioning, ZeroMaximumCannotBeNormalised) {
  for (const char* db : {"N", "Y"}) {
    SurfaceGrid g = columnOf({0, -1});
    try {
      conditionHeights(settings("MAX", db), g);
      ADD_FAILURE() << "no refusal with " << db;
    } catch (const RunFailure& f) {
      EXPECT_EQ(f.message, "MAXIMUM IS 0, CANNOT NORMALIZE");
    }
  }
}

std::string refusalOf(const ParameterSet& p, SurfaceGrid& g) {
  return kolven::testing::refusalOf([&] { conditionHeights(p, g); }).value_or("(no refusal)");
}

struct NonFiniteCase {
  const char* normalization;
  const char* db;
  float cutoff;
  std::vector<float> heights;
  const char* message;
};

// Each conversion that would leave an infinite height is refused by its cause.
TEST(Conditioning, HeightsBeyondSinglePrecisionAreRefused) {
  // In the last three cases the quotient is out of range: 1e30 divided by 1e-30 is 1e60, far more
  // than a float holds.
  const NonFiniteCase cases[] = {
      // Far below the cut-off's factor, which is 0 beyond about 903 dB.
      {"N", "Y", -1000, {0, 5}, "LOWER CUTOFF TOO LOW: ITS FACTOR IS 0"},
      {"N", "Y", 1000, {-2, 5}, "LOWER CUTOFF TOO LOW: ITS FACTOR IS 0"},
      {"MAX", "Y", -1000, {0, 5}, "LOWER CUTOFF TOO LOW: ITS FACTOR IS 0"},
      // Heights all below -1e9 leave the recorded maximum at its start value.
      {"N", "Y", -1000, {-2e9f, -3e9f}, "LOWER CUTOFF TOO LOW: ITS FACTOR IS 0"},
      // A tiny maximum with heights far below it, or a maximum near 0 below 0.
      {"MAX", "N", 0, {1e-30f, -1e30f}, "MAXIMUM TOO SMALL TO NORMALIZE BY"},
      {"MAX", "N", 0, {-1e-30f, -1e30f}, "MAXIMUM TOO SMALL TO NORMALIZE BY"},
      {"MAX", "Y", 40, {1e-30f, -1e30f}, "MAXIMUM TOO SMALL TO NORMALIZE BY"},
  };
  for (const NonFiniteCase& c : cases) {
    SurfaceGrid g = columnOf(c.heights);
    EXPECT_EQ(refusalOf(settings(c.normalization, c.db, c.cutoff), g), c.message)
        << c.normalization << " " << c.db << " " << c.cutoff << " " << c.heights[0];
  }
}

TEST(Conditioning, ACutoffFactorOfZeroServesWhileEveryHeightIsAboveIt) {
  // 1e-40 is still above the factor 0, so it converts to 20 * -40 = -800 dB without being raised.
  SurfaceGrid g = columnOf({1e-40f, 1, 100});
  EXPECT_TRUE(conditionHeights(settings("N", "Y", -1000), g));
  EXPECT_NEAR(g.z(1, 1), -800, 1e-3);
  EXPECT_EQ(g.z(1, 3), 40);
  g = columnOf({1e-30f, 1, 100});
  EXPECT_TRUE(conditionHeights(settings("MAX", "Y", 1000), g));
  // 1e-30 / 100 is 1e-32, or -640 dB; divided by the cutoff of 1000 it gives -0.64.
  EXPECT_NEAR(g.z(1, 1), -0.64, 1e-6);
  EXPECT_NEAR(g.recordedMin, -640, 1e-3);
  // Below 0, normalised, a height becomes -1, but the recorded minimum in
  // decibels would be minus infinity.
  g = columnOf({-5, 1, 100});
  EXPECT_EQ(refusalOf(settings("MAX", "Y", 1000), g), "LOWER CUTOFF TOO LOW: ITS FACTOR IS 0");
}

TEST(ContourBounds, LevelsCountedFromTheLevelSteps) {
  struct Case {
    std::vector<float> heights;
    float spacing;
    double levels;
  };
  // Levels from 0 up number the highest step plus 1, and those below 0 one less than the size of
  // the lowest step. For 1 and -32768 that is 2 + 32767 = 32769.
  const Case cases[] = {
      {{25, -3}, 10, 3},       // 0, 10, 20; -10 is B and never used
      {{25, -35}, 10, 6},      // 0, 10, 20, -10, -20
      {{-25, -30}, 10, 2},     // no upward level: -10, -20
      {{32766, 0}, 1, 32767},  // the most a figure may have
      {{32767, 0}, 1, 32768}, {{1, -32768}, 1, 32769}, {{1e9f, 1}, 1, 1e9f + 1.0},  // the 4 by 4 grid spanning 1E9
  };
  for (const Case& c : cases) {
    SurfaceGrid g = columnOf(c.heights, c.spacing);
    EXPECT_EQ(contourLevelCount(g), c.levels) << c.heights[0] << " " << c.heights[1];
    bool refused = false;
    try {
      checkContourBounds(g);
    } catch (const RunFailure& f) {
      refused = true;
      EXPECT_EQ(f.message, "TOO MANY CONTOUR LEVELS: AT MOST 32767");
    }
    EXPECT_EQ(refused, c.levels > 32767) << c.heights[0];
  }
}

TEST(ContourBounds, HeightsWhoseSpanSinglePrecisionCannotHold) {
  // Few levels, but the difference of a corner and a level would be infinite.
  SurfaceGrid g = columnOf({3e38f, -3e38f}, 1e35f);
  EXPECT_LE(contourLevelCount(g), 32767);
  try {
    checkContourBounds(g);
    ADD_FAILURE() << "no refusal";
  } catch (const RunFailure& f) {
    EXPECT_EQ(f.message, "HEIGHTS DIFFER BEYOND SINGLE PRECISION");
  }
  // This span is 3.3e38, which a float can still hold.
  g = columnOf({3e38f, -3e37f}, 1e35f);
  EXPECT_NO_THROW(checkContourBounds(g));
}

// The extent covers every kept height of every column, and passes NaN over.
TEST(HeightExtent, EveryColumnAndNotANumber) {
  SurfaceGrid g;
  g.pointsX = 3;
  g.pointsY = 5;
  g.heights.assign(size_t(g.pointsX + 1) * size_t(g.stride()), 99.0f);  // the unused border holds 99
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j) g.z(i, j) = float(i + j);
  // The lowest height sits in the last place of the last column and 42 ends the second, so a scan
  // that stops early misses them. Reading the border would give 99.
  g.z(3, 5) = -7;
  g.z(1, 1) = NAN;
  g.z(2, 5) = 42;
  HeightExtent e = heightExtent(g);
  EXPECT_EQ(e.lowest, -7);
  EXPECT_EQ(e.highest, 42);
  // With no number left to compare, both ends of the extent are NaN.
  for (float& z : g.heights) z = NAN;
  e = heightExtent(g);
  EXPECT_TRUE(std::isnan(e.lowest) && std::isnan(e.highest));
}

}  // namespace
}  // namespace kolven
