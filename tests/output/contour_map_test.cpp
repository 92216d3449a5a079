#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/colour_map.h"
#include "output/contour_labels.h"
#include "output/level_lines.h"
#include "output/picture_contours.h"

namespace kolven {
namespace {

// CIE L* (0 black, 100 white) of an sRGB colour.
double lightness(Rgb c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

TEST(LevelScale, OneSignedLevelsRiseThroughTheSequentialMapAndCrossingOnesDivergeFromZero) {
  struct Case {
    const char* what;
    std::vector<float> levels;
    LevelColouring colouring;
  };
  const Case cases[] = {
      {"a decibel pattern, 0 dB at the top", {-40, -35, -30, -5, 0}, LevelColouring::Sequential},
      {"heights above 0, 0 included", {0, 10, 20}, LevelColouring::Sequential},
      {"levels below and above 0", {-20, -10, 0, 10, 20, 30, 40}, LevelColouring::Diverging},
      {"one level", {3}, LevelColouring::Sequential},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelScale scale = levelScale(c.levels, "dB");
    EXPECT_EQ(scale.colouring, c.colouring);
    EXPECT_TRUE(std::is_sorted(scale.levels.begin(), scale.levels.end()));
    // Every line reads on white paper.
    for (float level : scale.levels) EXPECT_LT(lightness(scale.colour(level)), 85) << level;
  }
  // A lone level is not drawn in the map's palest colour.
  EXPECT_LT(lightness(levelScale({3}, "").colour(3)), 60);
  // Sequential: lighter with every level up, the ends apart.
  const LevelScale db = levelScale({0, -10, -20, -30, -40, -30}, "dB");
  ASSERT_EQ(db.levels, (std::vector<float>{-40, -30, -20, -10, 0}));
  for (size_t k = 1; k < db.levels.size(); ++k)
    EXPECT_GT(lightness(db.colour(db.levels[k])), lightness(db.colour(db.levels[k - 1])) + 5);
  // Diverging: blue below, red above, the same lightness at the same distance
  // from 0 on either side, darker further out; 0 itself neutral.
  const LevelScale sea = levelScale({-20, -10, 0, 10, 20}, "");
  const Rgb below = sea.colour(-10), above = sea.colour(10), zero = sea.colour(0);
  EXPECT_GT(below.b, below.r);
  EXPECT_GT(above.r, above.b);
  EXPECT_NEAR(lightness(below), lightness(above), 5);
  EXPECT_LT(lightness(sea.colour(20)), lightness(above));
  EXPECT_LT(lightness(sea.colour(-20)), lightness(below));
  EXPECT_DOUBLE_EQ(zero.r, zero.g);
  EXPECT_DOUBLE_EQ(zero.g, zero.b);
  // Centred on 0: a level on the shorter side is no deeper than its mirror.
  const LevelScale lopsided = levelScale({-10, 0, 10, 20, 30, 40}, "");
  EXPECT_NEAR(lightness(lopsided.colour(-10)), lightness(lopsided.colour(10)), 5);
}

TEST(LevelNaming, TheLevelsAreNamedInTheUnitOfTheSettings) {
  struct Case {
    const char* normalization;
    const char* db;
    float cutoff;
    const char* unit;
    float level;
    const char* text;
  };
  const Case cases[] = {
      {"N", "Y", -40, "dB", -15, "-15"},
      {"MAX", "Y", -40, "dB", -.125f, "-5"},  // scaled to the cut-off, named in decibels
      {"MAX", "Y", 30, "dB", float(3.0 / 30), "3"},
      {"MAX", "N", -40, "\xc3\x97 maximum", .25f, ".25"},
      {"N", "N", -40, "as read", -2.5f, "-2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.normalization) + " " + c.db);
    ParameterSet p;
    p.normalization = c.normalization;
    p.dbTransform = c.db;
    p.lowerCutoffDb = c.cutoff;
    const LevelNaming naming = levelNaming(p);
    EXPECT_EQ(naming.unit, c.unit);
    EXPECT_EQ(levelScale({c.level}, naming.unit, naming.perLevel).text(c.level), c.text);
  }
}

// Segments of one level at a square's corners, given out of order and in
// mixed directions.
std::vector<LevelSegment> square(float level, double x, double y, double side) {
  return {{{x + side, y}, {x + side, y + side}, level},
          {{x, y}, {x + side, y}, level},
          {{x, y + side}, {x, y}, level},
          {{x + side, y + side}, {x, y + side}, level}};
}

size_t totalSegments(const std::vector<LevelLine>& lines) {
  size_t n = 0;
  for (const LevelLine& l : lines) n += l.points.size() - 1;
  return n;
}

TEST(JoinLevelLines, SegmentsOfALevelBecomeLinesOpenAtTheirEndsAndClosedRound) {
  {
    SCOPED_TRACE("a loop out of order, ends a rounding apart");
    std::vector<LevelSegment> s = square(5, 0, 0, 10);
    s[0].a.x += 1e-9;  // the crossing its two cells worked out in two ways
    const std::vector<LevelLine> lines = joinLevelLines(s, 1e-6);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_EQ(lines[0].level, 5);
    ASSERT_EQ(lines[0].points.size(), 5u);
    EXPECT_EQ(lines[0].points.front(), lines[0].points.back());
  }
  {
    SCOPED_TRACE("ends further apart than the tolerance stay apart");
    std::vector<LevelSegment> s = square(5, 0, 0, 10);
    s[0].a.x += 1e-3;
    const std::vector<LevelLine> lines = joinLevelLines(s, 1e-6);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].closed);
    EXPECT_EQ(lines[0].points.size(), 5u);
  }
  {
    SCOPED_TRACE("two levels on the same points, a line cut by a hole, a segment of no length");
    std::vector<LevelSegment> s = square(1, 0, 0, 10);
    const std::vector<LevelSegment> other = square(2, 0, 0, 10);
    s.insert(s.end(), other.begin(), other.end());
    s.erase(s.begin() + 1);  // level 1 loses its bottom side: it ends at the hole twice
    s.push_back({{3, 3}, {3, 3}, 1});
    s.push_back({{NAN, 3}, {4, 4}, 1});  // not finite: left out
    const std::vector<LevelLine> lines = joinLevelLines(s, 1e-6);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, 1);  // in the order of their first segment
    EXPECT_FALSE(lines[0].closed);
    EXPECT_EQ(lines[0].points.size(), 4u);
    EXPECT_EQ(lines[0].points.front(), (PicturePoint{10, 0}));  // the way its first segment runs
    EXPECT_EQ(lines[0].points.back(), (PicturePoint{0, 0}));
    EXPECT_EQ(lines[1].level, 2);
    EXPECT_TRUE(lines[1].closed);
  }
  {
    SCOPED_TRACE("two loops meeting at a saddle point: every segment taken once");
    std::vector<LevelSegment> s = square(0, 0, 0, 10);
    const std::vector<LevelSegment> right = square(0, 10, 10, 10);
    s.insert(s.end(), right.begin(), right.end());
    const std::vector<LevelLine> lines = joinLevelLines(s, 1e-6);
    EXPECT_EQ(totalSegments(lines), 8u);
    for (const LevelLine& l : lines)
      for (size_t k = 1; k < l.points.size(); ++k)
        EXPECT_DOUBLE_EQ(std::hypot(l.points[k].x - l.points[k - 1].x, l.points[k].y - l.points[k - 1].y), 10);
  }
  {
    SCOPED_TRACE("rings of many levels side by side, the levels interleaved, shared ends a rounding apart");
    // 40 by 40 rings of 24 sides each on 7 levels, as a dense grid's contour
    // map gives them: far more ends than any table starts with.
    std::vector<LevelSegment> s;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) {
        const float level = float((i * 40 + j) % 7);
        for (int k = 0; k < 24; ++k) {
          auto at = [&](int n, double nudge) {
            const double a = 2 * M_PI * (n % 24) / 24;
            return LinePoint{i * 3 + std::cos(a) + nudge, j * 3 + std::sin(a) - nudge};
          };
          s.push_back({at(k, k % 2 ? 1e-10 : 0), at(k + 1, 0), level});
        }
      }
    const std::vector<LevelLine> lines = joinLevelLines(s, 1e-7);
    ASSERT_EQ(lines.size(), 1600u);
    for (size_t n = 0; n < lines.size(); ++n) {
      EXPECT_TRUE(lines[n].closed) << n;
      EXPECT_EQ(lines[n].points.size(), 25u) << n;
      EXPECT_EQ(lines[n].level, float(n % 7)) << n;  // the ring of the n-th first segment
      EXPECT_NEAR(lines[n].points.front().x, double(n / 40) * 3 + 1, 1e-9) << n;
    }
  }
}

// Lines given as their segments in any order and either direction, many of
// them open at once, as the strips of a contour walk give them: pieces met
// at either end are joined onto the earlier one, whichever way each runs.
TEST(LevelLineJoiner, PiecesInAnyOrderAndDirectionBecomeTheirWholeLines) {
  constexpr int kLines = 300, kPoints = 40;
  auto point = [](int line, int k) {
    // Open lines along a wave, every fifth line a ring; all apart from each other.
    const int n = k % kPoints;
    if (line % 5 == 0) {
      const double a = 2 * M_PI * n / kPoints;
      return PicturePoint{float(line * 10 + 3 * std::cos(a)), float(3 * std::sin(a))};
    }
    return PicturePoint{float(line * 10 + std::sin(n * 0.3)), float(n)};
  };
  struct Piece {
    int line, k;
  };
  std::vector<Piece> pieces;
  for (int line = 0; line < kLines; ++line) {
    const int segments = line % 5 == 0 ? kPoints : kPoints - 1;
    for (int k = 0; k < segments; ++k) pieces.push_back({line, k});
  }
  // The lines' first segments in line order, then the rest scrambled.
  std::stable_partition(pieces.begin(), pieces.end(), [](const Piece& p) { return p.k == 0; });
  for (size_t n = kLines; n < pieces.size(); ++n)
    std::swap(pieces[n], pieces[kLines + (n * 7919) % (pieces.size() - kLines)]);
  LevelLineJoiner joiner(1e-5);
  for (size_t n = 0; n < pieces.size(); ++n) {
    const Piece& p = pieces[n];
    const PicturePoint a = point(p.line, p.k), b = point(p.line, p.k + 1);
    if (n >= kLines && n % 3 == 0)
      joiner.add(b, a, 1);
    else
      joiner.add(a, b, 1);
  }
  joiner.finish();
  const std::vector<LevelLine>& lines = joiner.lines();
  ASSERT_EQ(lines.size(), size_t(kLines));
  for (int line = 0; line < kLines; ++line) {
    SCOPED_TRACE(line);
    const LevelLine& l = lines[size_t(line)];
    EXPECT_EQ(l.closed, line % 5 == 0);
    ASSERT_EQ(l.points.size(), size_t(kPoints + (l.closed ? 1 : 0)));
    // The way the line's first segment runs, from the start of that segment
    // (a ring) or from the line's own start.
    for (size_t k = 0; k < l.points.size(); ++k) EXPECT_EQ(l.points[k], point(line, int(k))) << k;
  }
}

// A circle as a closed line of 72 points.
LineToLabel circle(double cx, double cy, double r, double textWidth) {
  LineToLabel line;
  line.closed = true;
  line.textWidth = textWidth;
  for (int k = 0; k <= 72; ++k) {
    const double a = 2 * M_PI * (k % 72) / 72;
    line.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return line;
}

double partsLength(const std::vector<std::vector<LinePoint>>& parts) {
  double len = 0;
  for (const auto& part : parts)
    for (size_t k = 1; k < part.size(); ++k) len += std::hypot(part[k].x - part[k - 1].x, part[k].y - part[k - 1].y);
  return len;
}

// What every labelling must keep: no label over another, no kept part of any
// line and no obstacle through a label, the labels inside the area, and the
// line under a label cut out.
void expectClear(const std::vector<LineToLabel>& lines, const std::vector<PageSegment>& obstacles,
                 const LabelSettings& set, const LabelledLines& out) {
  for (size_t a = 0; a < out.labels.size(); ++a) {
    const LabelBox& box = out.labels[a].box;
    for (const LinePoint& c : box.corners()) {
      EXPECT_GE(c.x, set.left);
      EXPECT_LE(c.x, set.right);
      EXPECT_GE(c.y, set.top);
      EXPECT_LE(c.y, set.bottom);
    }
    for (size_t b = a + 1; b < out.labels.size(); ++b)
      EXPECT_FALSE(boxesOverlap(box, out.labels[b].box)) << a << " " << b;
    // The kept parts may start on the box's edge; the text inside it stays clear.
    LabelBox text = box;
    text.halfWidth -= 0.01;
    text.halfHeight -= 0.01;
    for (size_t n = 0; n < out.parts.size(); ++n)
      for (const auto& part : out.parts[n])
        for (size_t k = 1; k < part.size(); ++k)
          EXPECT_FALSE(segmentCrossesBox(part[k - 1], part[k], text)) << "label " << a << " line " << n;
    for (const PageSegment& o : obstacles) EXPECT_FALSE(segmentCrossesBox(o.a, o.b, text)) << "label " << a;
  }
  // What is cut out of a line is about a label's width for each of its labels.
  for (size_t n = 0; n < lines.size(); ++n) {
    double whole = 0;
    for (size_t k = 1; k < lines[n].points.size(); ++k)
      whole +=
          std::hypot(lines[n].points[k].x - lines[n].points[k - 1].x, lines[n].points[k].y - lines[n].points[k - 1].y);
    double widths = 0;
    for (const PlacedLabel& l : out.labels)
      if (l.line == n) widths += lines[n].textWidth * l.size + 2 * set.margin;
    EXPECT_NEAR(whole - partsLength(out.parts[n]), widths, widths * 0.25 + 1e-6) << n;
  }
}

TEST(PlaceLabels, RingsEachGetALabelClearOfTheOthersAndTheLineIsCutUnderIt) {
  LabelSettings set;
  set.left = 0;
  set.top = 0;
  set.right = 600;
  set.bottom = 600;
  std::vector<LineToLabel> lines;
  // Rings around two hills, 14 points apart (more than a label's height), the
  // smallest too short to hold even the smaller label.
  for (double r = 4; r <= 110; r += 14) lines.push_back(circle(180, 300, r, 12));
  for (double r = 4; r <= 110; r += 14) lines.push_back(circle(420, 300, r, 18));
  // A long open line across the page below them.
  LineToLabel wave;
  wave.textWidth = 15;
  for (int k = 0; k <= 200; ++k) wave.points.push_back({10 + 2.9 * k, 500 + 20 * std::sin(k / 15.0)});
  lines.push_back(wave);
  const std::vector<PageSegment> frame = {{{0, 420}, {600, 420}}};
  const LabelledLines out = placeLabels(lines, frame, set);
  expectClear(lines, frame, set, out);
  for (size_t n = 0; n < lines.size(); ++n) {
    const auto labels =
        std::count_if(out.labels.begin(), out.labels.end(), [&](const PlacedLabel& l) { return l.line == n; });
    const bool tooShort = n == 0 || n == 8;
    EXPECT_EQ(labels == 0, tooShort) << "line " << n;
    if (n == lines.size() - 1) {
      EXPECT_GE(labels, 3) << "one label in each spacing of a long line";
    }
  }
  // Along the line: the text's baseline follows the ring's tangent.
  for (const PlacedLabel& l : out.labels) {
    if (l.line == lines.size() - 1) continue;
    const LinePoint hill = l.line < 8 ? LinePoint{180, 300} : LinePoint{420, 300};
    const double radial = std::atan2(l.box.centre.y - hill.y, l.box.centre.x - hill.x);
    EXPECT_NEAR(std::fabs(std::cos(l.box.angle - radial)), 0, 0.2);
  }
}

TEST(PlaceLabels, LinesCloserThanALabelIsHighStayUnlabelledAndObstaclesAreKeptClear) {
  LabelSettings set;
  set.right = 400;
  set.bottom = 400;
  std::vector<LineToLabel> lines;
  for (int n = 0; n < 6; ++n) {
    LineToLabel l;
    l.textWidth = 10;
    l.points = {{20, 100 + 3.0 * n}, {380, 100 + 3.0 * n}};
    lines.push_back(l);
  }
  // A lone line crossed every 8 points by an obstacle: no room anywhere.
  LineToLabel fenced;
  fenced.textWidth = 10;
  fenced.points = {{20, 300}, {380, 300}};
  lines.push_back(fenced);
  std::vector<PageSegment> posts;
  for (double x = 20; x <= 380; x += 8) posts.push_back({{x, 290}, {x, 310}});
  const LabelledLines out = placeLabels(lines, posts, set);
  expectClear(lines, posts, set, out);
  EXPECT_TRUE(out.labels.empty());
  // Nothing cut: every line kept whole.
  for (size_t n = 0; n < lines.size(); ++n) {
    ASSERT_EQ(out.parts[n].size(), 1u);
    EXPECT_EQ(out.parts[n][0].front(), lines[n].points.front());
    EXPECT_EQ(out.parts[n][0].back(), lines[n].points.back());
  }
  // Lines 4 points apart have room for the smaller labels only, one on each.
  std::vector<LineToLabel> apart;
  for (int n = 0; n < 4; ++n) {
    LineToLabel l;
    l.textWidth = 10;
    l.points = {{20, 200 + 4.0 * n}, {180, 200 + 4.0 * n}};
    apart.push_back(l);
  }
  const LabelledLines smaller = placeLabels(apart, {}, set);
  expectClear(apart, {}, set, smaller);
  ASSERT_EQ(smaller.labels.size(), 4u);
  for (const PlacedLabel& l : smaller.labels) EXPECT_EQ(l.size, set.smaller);
  // Outside the page's area no label stands either.
  LabelSettings narrow = set;
  narrow.bottom = 102;
  const LabelledLines none = placeLabels(std::vector<LineToLabel>{lines[0]}, {}, narrow);
  EXPECT_TRUE(none.labels.empty());
  // Nor on a line or beside ink with points beyond the page's numbers.
  LineToLabel wild = lines[0];
  wild.points.push_back({NAN, 1e300});
  const std::vector<PageSegment> far = {{{-1e300, 0}, {1e300, 0}}, {{NAN, 0}, {0, 0}}};
  EXPECT_TRUE(placeLabels(std::vector<LineToLabel>{wild}, far, set).labels.empty());
}

}  // namespace
}  // namespace kolven
