// The contour maps of a batch run as pictures: labels on the lines, clear of
// each other and of every line, each level one colour in every picture, the
// key naming the unit, and the same bytes from the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/headless_program.h"
#include "support/scratch_directory.h"
#include "support/svg_page.h"

namespace {

namespace fs = std::filesystem;
using kolven::testing::readBytes;
using kolven::testing::SvgPage;
using kolven::testing::SvgText;

constexpr double kLargestLabel = 7;  // the labels' font size at most; the key's and the axes' are larger

struct LabelledContourMaps : ::testing::Test {
  kolven::testing::ScratchDirectory scratch{"contour_pictures"};
  const fs::path dir = scratch.path();

  void SetUp() override {
    for (const char* name : {"COAST.CFG", "COAST.DAT", "APERTURE.CFG", "APERTURE.DAT"})
      fs::copy_file(fs::path(KOLVEN_SOURCE_DIR) / "examples" / name, dir / name);
  }
  int run(const std::string& args) {
    return kolven::testing::runProgram(dir, args + " --today 2026-01-01 </dev/null >out.txt 2>err.txt");
  }
  SvgPage page(const std::string& name) { return kolven::testing::parseSvgPage(readBytes(dir / name)); }
};

std::vector<const SvgText*> labelsOf(const SvgPage& page) {
  std::vector<const SvgText*> labels;
  for (const SvgText& t : page.texts)
    if (t.size <= kLargestLabel) labels.push_back(&t);
  return labels;
}

// The texts of the key: its title "Level", then the texts the key sets after
// it at the same size, right of the title's start.
std::vector<std::string> keyOf(const SvgPage& page) {
  auto title = std::find_if(page.texts.begin(), page.texts.end(), [](const SvgText& t) { return t.body == "Level"; });
  std::vector<std::string> key;
  for (auto t = title; t != page.texts.end(); ++t) {
    if (t->size != title->size || t->corners[0].x < title->corners[0].x - 0.01) break;
    key.push_back(t->body);
  }
  return key;
}

// No label meets another or is entered by any stroked path of the page; each
// level's labels have one colour, the same as in colourOf.
void expectLabelsClearAndOneColourEach(const SvgPage& p, std::map<std::string, std::string>& colourOf) {
  const std::vector<const SvgText*> labels = labelsOf(p);
  for (size_t a = 0; a < labels.size(); ++a) {
    const SvgText& l = *labels[a];
    EXPECT_NE(l.family.find("IPAGothic"), std::string::npos);
    auto [it, added] = colourOf.try_emplace(l.body, l.fill);
    EXPECT_EQ(it->second, l.fill) << "level " << l.body;
    for (size_t b = a + 1; b < labels.size(); ++b)
      EXPECT_FALSE(kolven::testing::boxesMeet(l.corners, labels[b]->corners)) << l.body << " / " << labels[b]->body;
    for (const auto& stroke : p.strokes)
      for (const auto& piece : stroke.pieces)
        ASSERT_FALSE(kolven::testing::segmentEntersBox(piece.first, piece.second, l.corners))
            << "label " << l.body << " crossed by a line of " << stroke.colour;
  }
}

TEST_F(LabelledContourMaps, LabelsStandClearOfEachOtherAndOfEveryLineAndEachLevelHasOneColour) {
  ASSERT_EQ(run("--batch COAST.CFG --svg"), 0) << readBytes(dir / "err.txt");
  std::map<std::string, std::string> colourOf;  // a level's text, its colour in every picture
  std::vector<std::string> firstKey;
  for (const char* name : {"COAST.XYC.svg", "COAST.XYB.svg", "COAST.XY.svg"}) {
    SCOPED_TRACE(name);
    const SvgPage p = page(name);
    EXPECT_GE(labelsOf(p).size(), 10u);
    expectLabelsClearAndOneColourEach(p, colourOf);
    // The same key in every picture of the run.
    const std::vector<std::string> key = keyOf(p);
    ASSERT_FALSE(key.empty());
    if (firstKey.empty()) firstKey = key;
    EXPECT_EQ(key, firstKey);
  }
  // Heights as read, below and above 0: the levels below are blue, above red.
  for (const auto& [text, fill] : colourOf) {
    int r, g, b;
    ASSERT_EQ(std::sscanf(fill.c_str(), "rgb(%d,%d,%d)", &r, &g, &b), 3) << fill;
    const double level = std::atof(text.c_str());
    if (level < 0) {
      EXPECT_GT(b, r) << text;
    } else if (level > 0) {
      EXPECT_GT(r, b) << text;
    }
  }
  EXPECT_EQ(firstKey.at(1), "as read");
}

TEST_F(LabelledContourMaps, ADecibelPatternIsNamedInDecibelsAndTheSameRunGivesTheSameBytes) {
  ASSERT_EQ(run("--batch APERTURE.CFG --svg --png"), 0) << readBytes(dir / "err.txt");
  const SvgPage p = page("APERTURE.XY.svg");
  const std::vector<std::string> key = keyOf(p);
  ASSERT_GE(key.size(), 3u);
  EXPECT_EQ(key[1], "dB");
  // Decibels scaled to the cut-off are named in decibels: the levels 5 dB apart.
  std::set<std::string> named;
  for (const SvgText* l : labelsOf(p)) named.insert(l->body);
  EXPECT_TRUE(named.count("-5") || named.count("-10")) << "labels in decibels";
  for (const std::string& text : named) EXPECT_EQ(std::atoi(text.c_str()) % 5, 0) << text;
  std::map<std::string, std::string> first;
  for (const char* name : {"APERTURE.XYC.svg", "APERTURE.XY.svg", "APERTURE.XY.png"})
    first[name] = readBytes(dir / name);
  ASSERT_EQ(run("--batch APERTURE.CFG --svg --png"), 0) << readBytes(dir / "err.txt");
  for (const auto& [name, bytes] : first) EXPECT_EQ(readBytes(dir / name), bytes) << name;
}

// The overview's three contour maps (1, 2 and 4 times the interval) are
// labelled and coloured as a run's pictures are, one key beside them names
// the levels of all three, and nothing lies off the page.
TEST_F(LabelledContourMaps, TheOverviewsMapsAreLabelledAndColouredAsOneWithOneKeyAllOnThePage) {
  ASSERT_EQ(run("--batch APERTURE.CFG --overview over.svg"), 0) << readBytes(dir / "err.txt");
  const std::string svg = readBytes(dir / "over.svg");
  const SvgPage p = kolven::testing::parseSvgPage(svg);
  std::map<std::string, std::string> colourOf;
  expectLabelsClearAndOneColourEach(p, colourOf);
  // Levels 5 dB apart, each its own colour.
  std::set<std::string> colours;
  for (const auto& [text, fill] : colourOf) {
    EXPECT_EQ(std::atoi(text.c_str()) % 5, 0) << text;
    colours.insert(fill);
  }
  EXPECT_GE(colourOf.size(), 4u);
  EXPECT_EQ(colours.size(), colourOf.size());
  // Labels under each map's title: the titles stand in one row above the maps.
  std::vector<const SvgText*> titles;
  for (const SvgText& t : p.texts)
    if (t.body.starts_with("interval(DB) ")) titles.push_back(&t);
  ASSERT_EQ(titles.size(), 3u);
  for (const SvgText* title : titles) {
    // A map's cell is at most 240 points wide, centred under its title.
    const double centre = (title->corners[0].x + title->corners[1].x) / 2;
    const bool labelled = std::ranges::any_of(labelsOf(p), [&](const SvgText* l) {
      return std::fabs(l->corners[0].x - centre) < 120 && l->corners[0].y > title->corners[3].y;
    });
    EXPECT_TRUE(labelled) << title->body;
  }
  EXPECT_EQ(std::ranges::count_if(p.texts, [](const SvgText& t) { return t.body == "Level"; }), 1);
  const std::vector<std::string> key = keyOf(p);
  ASSERT_GE(key.size(), 3u);
  EXPECT_EQ(key[1], "dB");
  // Every text and line on the page.
  const double width = std::atof(kolven::testing::svgAttribute(svg.substr(svg.find("<svg ")), "width").c_str());
  const double height = std::atof(kolven::testing::svgAttribute(svg.substr(svg.find("<svg ")), "height").c_str());
  ASSERT_GT(width, 0);
  auto onPage = [&](kolven::testing::SvgPoint q) { return q.x >= 0 && q.x <= width && q.y >= 0 && q.y <= height; };
  for (const SvgText& t : p.texts)
    for (const auto& corner : t.corners) EXPECT_TRUE(onPage(corner)) << t.body;
  for (const auto& stroke : p.strokes)
    for (const auto& piece : stroke.pieces) ASSERT_TRUE(onPage(piece.first) && onPage(piece.second));
}

// Seen from just above the ground the maps are flat strips: their key still
// has room to name several levels, and stands clear above the caption.
TEST_F(LabelledContourMaps, AKeyBesideAFlatMapNamesSeveralLevelsAboveTheCaption) {
  std::string cfg = readBytes(dir / "COAST.CFG");
  cfg.replace(cfg.find(",-35,35,"), 8, ",-35,3,");
  kolven::testing::writeBytes(dir / "FLAT.CFG", cfg);
  ASSERT_EQ(run("--batch FLAT.CFG --svg --figures C"), 0) << readBytes(dir / "err.txt");
  ASSERT_EQ(run("--batch FLAT.CFG --overview over.svg"), 0) << readBytes(dir / "err.txt");
  for (const char* name : {"COAST.XYC.svg", "over.svg"}) {
    SCOPED_TRACE(name);
    const SvgPage p = page(name);
    const std::vector<std::string> key = keyOf(p);
    EXPECT_GE(key.size(), 2u + 4u) << "the title and at least four levels";
    const auto caption = std::ranges::find_if(
        p.texts, [](const SvgText& t) { return t.body.starts_with("COAST.XYC ") || t.body.starts_with("overview "); });
    ASSERT_NE(caption, p.texts.end());
    // The key's texts: the title's size, from the title's left on.
    const auto title = std::ranges::find_if(p.texts, [](const SvgText& t) { return t.body == "Level"; });
    ASSERT_NE(title, p.texts.end());
    for (const SvgText& t : p.texts)
      if (t.size == title->size && t.corners[0].x >= title->corners[0].x - 0.01) {
        EXPECT_LT(t.corners[3].y, caption->corners[0].y) << t.body;
      }
  }
}

}  // namespace
