/*
 * Checks how the texts stored in a ParameterSet are turned into the choices the program acts on.
 * Each setting is compared with its exact texts, without trimming or folding case, and
 * heightScaleOf then joins the normalization and dB choices into one scale.
 */
#include "core/setting_choices.h"

#include <gtest/gtest.h>

namespace kolven {
namespace {

// Texts only a parameter file can hold (the menu takes the two of each item,
// in upper case) decide as the program always has: never as either choice.
TEST(SettingChoices, TextsDecideExactlyAsStored) {
  const char* odd[] = {"", "x", "max", "n", "Y ", " N"};
  ParameterSet p;
  for (const char* text : odd) {
    // All four settings get the same odd text, so one pass shows the fallback of each.
    p.normalization = p.dbTransform = p.runMode = p.hiddenLine = text;
    EXPECT_EQ(normalizationOf(p), Normalization::Unknown) << text;
    EXPECT_EQ(dbTransformOf(p), DbTransform::Unknown) << text;
    // The run mode has no Unknown: these texts end in the mode that asks about a copy.
    EXPECT_EQ(runModeOf(p), RunMode::FilesThenCopyQuestion) << text;
    EXPECT_EQ(hiddenLineOf(p), HiddenLine::Unknown) << text;
  }
  p.normalization = "N";
  EXPECT_EQ(normalizationOf(p), Normalization::None);
  p.normalization = "MAX";
  EXPECT_EQ(normalizationOf(p), Normalization::ToMaximum);
  p.dbTransform = "Y";
  EXPECT_EQ(dbTransformOf(p), DbTransform::Decibels);
  p.dbTransform = "N";
  EXPECT_EQ(dbTransformOf(p), DbTransform::Linear);
  p.runMode = "M";
  EXPECT_EQ(runModeOf(p), RunMode::Overview);
  p.runMode = "S";
  EXPECT_EQ(runModeOf(p), RunMode::Files);
  p.hiddenLine = "N";
  EXPECT_EQ(hiddenLineOf(p), HiddenLine::Drawn);
  p.hiddenLine = "Y";
  EXPECT_EQ(hiddenLineOf(p), HiddenLine::Removed);
}

TEST(SettingChoices, HeightScaleOfEachPair) {
  struct Case {
    const char* normalization;
    const char* db;
    HeightScale scale;
  } cases[] = {
      {"N", "N", HeightScale::AsRead},      {"N", "Y", HeightScale::Decibels},
      {"MAX", "N", HeightScale::ToMaximum}, {"MAX", "Y", HeightScale::DecibelsToCutoff},
      {"MAX", "x", HeightScale::AsRead},    {"x", "Y", HeightScale::AsRead},
      {"", "", HeightScale::AsRead},
  };
  // Both texts must be known for a scale to apply: MAX with x falls back to AsRead, the same
  // result as N with N.
  for (const Case& c : cases) {
    ParameterSet p;
    p.normalization = c.normalization;
    p.dbTransform = c.db;
    EXPECT_EQ(heightScaleOf(p), c.scale) << c.normalization << "/" << c.db;
  }
}

}  // namespace
}  // namespace kolven
