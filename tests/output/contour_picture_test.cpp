#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/run_failure.h"
#include "output/figure_picture.h"
#include "output/level_drawing.h"
#include "output/svg_text.h"
#include "support/crlf_lines.h"
#include "support/scratch_directory.h"
#include "support/svg_page.h"

namespace kolven {
namespace {

using kolven::testing::parseSvgPage;
using kolven::testing::SvgPage;

// Two hills and a hollow over [0, 60] x [0, 40], from -20 to 40.
double terrain(double x, double y) {
  return 40 * std::exp(-((x - 18) * (x - 18) + (y - 22) * (y - 22)) / 90) +
         25 * std::exp(-((x - 42) * (x - 42) + (y - 14) * (y - 14)) / 40) -
         20 * std::exp(-((x - 45) * (x - 45) + (y - 33) * (y - 33)) / 30);
}

// The segments of each level, one cell at a time: a crossing on an edge is
// worked out from the edge's ends in one order, so the cells beside it share it.
std::vector<LevelSegment> contourSegments(const std::vector<float>& levels) {
  std::vector<LevelSegment> out;
  auto cross = [](LinePoint p, double zp, LinePoint q, double zq, double level) {
    const double t = (level - zp) / (zq - zp);
    return LinePoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
  };
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 40; ++j) {
      const LinePoint c[4] = {{double(i), double(j)}, {i + 1.0, double(j)}, {i + 1.0, j + 1.0}, {double(i), j + 1.0}};
      double z[4];
      for (int k = 0; k < 4; ++k) z[k] = terrain(c[k].x, c[k].y) + 1e-7;  // no corner exactly on a level
      for (float level : levels) {
        std::vector<LinePoint> found;
        for (int k = 0; k < 4; ++k) {
          const int a = k, b = (k + 1) % 4;
          if ((z[a] < level) == (z[b] < level)) continue;
          // Always from the lower-left end, so both cells find the same point.
          const bool forward = c[a].x < c[b].x || (c[a].x == c[b].x && c[a].y < c[b].y);
          found.push_back(forward ? cross(c[a], z[a], c[b], z[b], level) : cross(c[b], z[b], c[a], z[a], level));
        }
        for (size_t k = 0; k + 1 < found.size(); k += 2) out.push_back({found[k], found[k + 1], level});
      }
    }
  return out;
}

std::string readFile(const std::string& path) { return kolven::testing::readBytes(path); }

// A contour map of the terrain in real units, the frame as its other ink.
FigurePicture terrainMap(const std::string& unit) {
  std::vector<float> levels;
  for (int k = -3; k <= 7; ++k) levels.push_back(float(5 * k));
  FigurePicture p;
  p.left = 0;
  p.right = 60;
  p.bottom = 0;
  p.top = 40;
  p.realAxes = true;
  p.x = {0.25, 0, "East (km)"};
  p.y = {0.25, 0, "\x96\x6b (km)"};  // "North" in Shift-JIS
  p.caption = "TERRAIN.XY  top view";
  p.paths.add(0, 0, 60, 0, 8);
  p.paths.add(60, 0, 60, 40, 8);
  p.paths.add(60, 40, 0, 40, 8);
  p.paths.add(0, 40, 0, 0, 8);
  p.contours = PictureContours{LevelLineJoiner(1e-6), levelScale(levels, unit)};
  for (const LevelSegment& s : contourSegments(levels))
    p.contours->lines.add({float(s.a.x), float(s.a.y)}, {float(s.b.x), float(s.b.y)}, s.level);
  p.contours->lines.finish();
  return p;
}

class ContourPicture : public ::testing::Test {
 protected:
  kolven::testing::ScratchDirectory scratch_{"contour_picture"};

  SvgPage written(const FigurePicture& p, const std::string& name) {
    const std::string path = scratch_.file(name);
    writeFigurePicture(p, PictureFormat::Svg, path);
    svg_ = readFile(path);
    return parseSvgPage(svg_);
  }
  std::string svg_;
};

std::string rgbOf(Rgb c) {
  char text[40];
  std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                int(std::lround(c.b * 255)));
  return text;
}

// Cairo writes a stroke's colour in percent.
std::string percentOf(const std::string& stroke) {
  int r, g, b;
  double pr, pg, pb;
  if (std::sscanf(stroke.c_str(), "rgb(%lf%%,%lf%%,%lf%%)", &pr, &pg, &pb) != 3) return stroke;
  r = int(std::lround(pr * 2.55));
  g = int(std::lround(pg * 2.55));
  b = int(std::lround(pb * 2.55));
  return "rgb(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
}

TEST_F(ContourPicture, LabelsNameTheirLevelsInTheLevelsColourClearOfEachOtherAndOfEveryLine) {
  const FigurePicture p = terrainMap("m");
  const SvgPage page = written(p, "map.svg");
  const LevelScale& scale = p.contours->scale;
  std::map<std::string, std::string> colourOfText;  // a level's text and its colour
  for (float level : scale.levels) colourOfText[scale.text(level)] = rgbOf(scale.colour(level));

  std::vector<const kolven::testing::SvgText*> labels;
  for (const auto& t : page.texts) {
    EXPECT_NE(t.family.find("IPAGothic"), std::string::npos) << t.body;
    if (t.size < 7.5) labels.push_back(&t);  // the labels' sizes; the key's and the axes' are larger
  }
  ASSERT_GE(labels.size(), 11u) << "a label for every level at least";
  std::set<std::string> named;
  for (const auto* l : labels) {
    ASSERT_TRUE(colourOfText.count(l->body)) << "a label names its level: " << l->body;
    EXPECT_EQ(l->fill, colourOfText[l->body]) << l->body;
    named.insert(l->body);
  }
  EXPECT_EQ(named.size(), scale.levels.size()) << "every level is labelled somewhere";

  // Each level's lines are stroked in its colour; no other colour but the frame's.
  std::set<std::string> strokeColours;
  for (const auto& s : page.strokes) strokeColours.insert(percentOf(s.colour));
  for (float level : scale.levels) EXPECT_TRUE(strokeColours.count(rgbOf(scale.colour(level)))) << level;

  size_t pieces = 0;
  for (size_t a = 0; a < labels.size(); ++a) {
    for (size_t b = a + 1; b < labels.size(); ++b)
      EXPECT_FALSE(kolven::testing::boxesMeet(labels[a]->corners, labels[b]->corners))
          << labels[a]->body << " and " << labels[b]->body;
    for (const auto& s : page.strokes)
      for (const auto& piece : s.pieces) {
        ++pieces;
        EXPECT_FALSE(kolven::testing::segmentEntersBox(piece.first, piece.second, labels[a]->corners))
            << "label " << labels[a]->body << " crossed by a line of " << s.colour;
      }
  }
  EXPECT_GT(pieces, 1000u);
}

TEST_F(ContourPicture, TheKeyNamesTheUnitAndTextsAreTextWithTheFontNamed) {
  const SvgPage page = written(terrainMap("dB"), "db.svg");
  std::set<std::string> bodies;
  for (const auto& t : page.texts) bodies.insert(t.body);
  EXPECT_TRUE(bodies.count("Level"));
  EXPECT_TRUE(bodies.count("dB"));
  EXPECT_TRUE(bodies.count("East (km)"));
  EXPECT_TRUE(bodies.count("\xe5\x8c\x97 (km)")) << "the Shift-JIS title as UTF-8 text";
  EXPECT_TRUE(bodies.count("TERRAIN.XY  top view")) << "blanks kept";
  EXPECT_EQ(svg_.find("glyph"), std::string::npos) << "no glyph outlines";
  EXPECT_NE(svg_.find("xml:space=\"preserve\""), std::string::npos);
  // A viewer draws it: librsvg reads the page.
  const std::string svg = scratch_.file("db.svg"), png = scratch_.file("db.png");
  EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "'").c_str()), 0);
}

TEST_F(ContourPicture, ThePageIsTheSameBytesEachTimeItIsWritten) {
  const FigurePicture p = terrainMap("m");
  for (PictureFormat format : {PictureFormat::Svg, PictureFormat::Png}) {
    const std::string ext(pictureExtension(format));
    writeFigurePicture(p, format, scratch_.file("a." + ext));
    // Other pictures made in between must not change the next one.
    writeFigurePicture(terrainMap("dB"), format, scratch_.file("other." + ext));
    writeFigurePicture(p, format, scratch_.file("b." + ext));
    EXPECT_EQ(readFile(scratch_.file("a." + ext)), readFile(scratch_.file("b." + ext))) << ext;
  }
}

TEST_F(ContourPicture, APageLaidOutOnceForSeveralFormatsIsEachOneWrittenAlone) {
  PicturePage page;
  page.figures.push_back(terrainMap("m"));
  page.caption = "TERRAIN.XY  top view";
  PictureOptions options;
  options.date = "2026-01-01";
  // The PNG first: what it thins for its pixels must not reach the others.
  const PictureFormat formats[] = {PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf};
  std::vector<std::string> made;
  writePicturePages(
      page, formats, [&](PictureFormat f) { return scratch_.file("once." + std::string(pictureExtension(f))); },
      options, [&](const std::string& name) { made.push_back(name); });
  ASSERT_EQ(made.size(), 3u);
  for (size_t k = 0; k < std::size(formats); ++k) {
    const std::string ext(pictureExtension(formats[k]));
    writePicturePage(page, formats[k], scratch_.file("alone." + ext), options);
    EXPECT_EQ(made[k], scratch_.file("once." + ext));
    EXPECT_EQ(readFile(scratch_.file("once." + ext)), readFile(scratch_.file("alone." + ext))) << ext;
  }
}

// Pictures drawn while their figure's file is still being written: none is
// seen under its name before it is committed, one dropped leaves nothing,
// and a picture that cannot be written fails in its turn, after the one
// before it has its name.
TEST_F(ContourPicture, DrawnPicturesTakeTheirNamesWhenCommittedAndLeaveNothingWhenDropped) {
  namespace fs = std::filesystem;
  PicturePage page;
  page.figures.push_back(terrainMap("m"));
  page.caption = "TERRAIN.XY  top view";
  const PictureFormat png[] = {PictureFormat::Png};
  {
    DrawnPictures dropped(page, png, [&](PictureFormat) { return scratch_.file("dropped.png"); }, {});
  }
  EXPECT_TRUE(fs::is_empty(scratch_.path()));

  const PictureFormat both[] = {PictureFormat::Png, PictureFormat::Svg};
  auto name = [&](PictureFormat f) {
    return f == PictureFormat::Png ? scratch_.file("drawn.png") : scratch_.file("missing/drawn.svg");
  };
  DrawnPictures drawn(page, both, name, {});
  EXPECT_FALSE(fs::exists(scratch_.file("drawn.png")));
  std::vector<std::string> made;
  try {
    drawn.commit([&](const std::string& picture) { made.push_back(picture); });
    ADD_FAILURE() << "a picture in a missing directory was made";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message.rfind("CANNOT WRITE ", 0), 0u) << failure.message;
    EXPECT_NE(failure.whole.find("missing/drawn.svg"), std::string::npos) << failure.whole;
  }
  EXPECT_EQ(made, std::vector<std::string>{scratch_.file("drawn.png")});
  writePicturePage(page, PictureFormat::Png, scratch_.file("alone.png"), {});
  EXPECT_EQ(readFile(scratch_.file("drawn.png")), readFile(scratch_.file("alone.png")));
  // Nothing else was left behind: the two pictures only.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 2);
}

TEST(XmlEscaped, MarkupCharactersEscapedAndWhatXmlCannotHoldLeftOut) {
  EXPECT_EQ(xmlEscaped("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");
  EXPECT_EQ(xmlEscaped("\xe5\x8c\x97 ok"), "\xe5\x8c\x97 ok");
  EXPECT_EQ(xmlEscaped(std::string("x\x01y\x7fz\xff\xe5\x8c", 9)), "xyz");
}

}  // namespace
}  // namespace kolven
