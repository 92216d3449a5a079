/*
 * Checks the parts a figure's picture is built from: tick choice, framing, joining and thinning of
 * lines, and the format read from a file name. The surface test goes the whole way: it fills a
 * FigurePicture, writes it as SVG into a scratch directory and parses the page again to examine
 * its texts and strokes. Segments enter through PicturePaths::add in drawing order, since joining
 * depends on which one follows which, and come out as polylines through forEach. The tests share
 * no state, only two helpers for thinning.
 */
#include "output/figure_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_directory.h"
#include "support/svg_page.h"

namespace kolven {
namespace {

// Ticks come back in rising order whichever end is given first: for 5 to -5 the step is 2 and they
// run from -4 to 4, the ends left out.
TEST(RoundTicks, RoundStepsCoveringTheRange) {
  struct Case {
    double from, to;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {-36, 36, {-30, -20, -10, 0, 10, 20, 30}},
      {0, 12.25, {0, 2, 4, 6, 8, 10, 12}},
      {0, 4, {0, .5, 1, 1.5, 2, 2.5, 3, 3.5, 4}},
      {5, -5, {-4, -2, 0, 2, 4}},  // either order
      {100, 100.3, {100, 100.05, 100.1, 100.15, 100.2, 100.25, 100.3}},
      {3, 3, {3}},  // nothing to divide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    const std::vector<double> got = roundTicks(c.from, c.to);
    // Asserted, not just expected: the loop below indexes c.ticks by the size of got and would run
    // past its end if more ticks came back.
    ASSERT_EQ(got.size(), c.ticks.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.ticks[k], 1e-9);
  }
}

TEST(FrameToInk, TheFiguresInkWithAMarginInsideTheWindow) {
  struct Frame {
    double left, right, bottom, top;
  };
  struct Segment {
    double x1, y1, x2, y2;
    int colour;
  };
  struct Case {
    const char* what;
    std::vector<Segment> segments;
    Frame frame;
  };
  constexpr int kGreen = 2, kBackground = 0;
  const Frame window{-42, 42, -42, 42};
  // The ink's box is cut at the window, not the segment itself. For the line from (30, 0) to (60,
  // 10) the width becomes 42 - 30 = 12 and the margin 12 / 50 = 0.24. The top is still 10.24,
  // though the line crosses x = 42 at y = 4, and the right side, 42.24 with its margin, is held at
  // 42.
  const Case cases[] = {
      {"ink in a corner: its extent and a fiftieth of its long side",
       {{10, 10, 30, 12, kGreen}, {20, 20, 25, 15, kGreen}},
       {9.6, 30.4, 9.6, 20.4}},
      {"a flat line keeps the margin of its length", {{-10, 5, 10, 5, kGreen}}, {-10.4, 10.4, 4.6, 5.4}},
      {"what the window cuts off is not framed", {{30, 0, 60, 10, kGreen}}, {29.76, 42, -0.24, 10.24}},
      {"ink filling the window", {{-42, -42, 42, 42, kGreen}}, window},
      {"the page's colour is no ink",
       {{0, 0, 1, 1, kGreen}, {-40, -40, 40, 40, kBackground}},
       {-.02, 1.02, -.02, 1.02}},
      {"no ink", {}, window},
      {"ink only outside the window", {{50, 50, 60, 60, kGreen}}, window},
      {"a single point", {{3, 4, 3, 4, kGreen}}, window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FigurePicture p;
    for (const Segment& s : c.segments) p.paths.add(s.x1, s.y1, s.x2, s.y2, s.colour);
    // The sides must hold the window before the call: they limit the frame, and they stay as they
    // are when there is no ink or only a point.
    p.left = window.left;
    p.right = window.right;
    p.bottom = window.bottom;
    p.top = window.top;
    frameToInk(p);
    EXPECT_NEAR(p.left, c.frame.left, 1e-9);
    EXPECT_NEAR(p.right, c.frame.right, 1e-9);
    EXPECT_NEAR(p.bottom, c.frame.bottom, 1e-9);
    EXPECT_NEAR(p.top, c.frame.top, 1e-9);
  }
}

// A wireframe's height axis holds ticks a number apart or none: on a grid far
// wider than its heights they would merge into a blot.
TEST(SurfaceAxes, AHeightAxisTooShortForItsTicksShowsNone) {
  struct Case {
    const char* what;
    double heightOnPage;  // figure units of the heights' span, against a frame 100 wide
    bool numbered;
  };
  const Case cases[] = {{"heights a third of the frame", 35, true}, {"heights a thousandth of it", 0.1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FigurePicture p;
    SurfaceAxes& s = p.surface.emplace();
    s.ux = 0.7, s.uy = -0.7, s.vx = s.vy = 0.35, s.vw = c.heightOnPage;
    s.x1 = s.y1 = 100;
    s.heightAxis = true;
    s.high = 1;
    s.height = {1, 1000, "H"};  // real heights 1000 to 1001
    p.paths.add(0, 0, 70, 35, 2);
    p.paths.add(70, 35, 0, 70, 2);
    p.left = -75, p.right = 75, p.bottom = -5, p.top = 75 + c.heightOnPage;
    kolven::testing::ScratchDirectory dir{"surface_axes"};
    const std::string file = dir.file("AXES.svg");
    writeFigurePicture(p, PictureFormat::Svg, file);
    const kolven::testing::SvgPage page = kolven::testing::parseSvgPage(kolven::testing::readBytes(file));
    const bool heightNumbers = std::any_of(page.texts.begin(), page.texts.end(), [](const kolven::testing::SvgText& t) {
      return t.body.starts_with("1000");
    });
    EXPECT_EQ(heightNumbers, c.numbered);
    EXPECT_TRUE(std::any_of(page.texts.begin(), page.texts.end(),
                            [](const kolven::testing::SvgText& t) { return t.body == "H"; }));
    // Tick marks (5 points long) on one edge stand apart by at least a number's height.
    std::vector<std::pair<kolven::testing::SvgPoint, kolven::testing::SvgPoint>> ticks;
    for (const kolven::testing::SvgStroke& stroke : page.strokes)
      for (const auto& [a, b] : stroke.pieces)
        if (std::fabs(std::hypot(b.x - a.x, b.y - a.y) - 5) < 0.01) ticks.push_back({a, b});
    // Without enough ticks the loop below could pass having compared nothing.
    EXPECT_GE(ticks.size(), 6u);
    for (size_t m = 0; m < ticks.size(); ++m)
      for (size_t n = m + 1; n < ticks.size(); ++n) {
        const auto& [a, b] = ticks[m];
        const auto& [c, d] = ticks[n];
        // Ticks on one edge are parallel, so the cross product of their directions is near 0,
        // while two 5-point ticks at right angles give 25.
        const bool sameEdge = std::fabs((b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x)) < 0.01;
        if (!sameEdge) continue;
        EXPECT_GT(std::hypot(a.x - c.x, a.y - c.y), 8) << m << ", " << n;
      }
  }
}

// A segment joins the line before it if it starts at that line's end and has its colour. The one
// at x = 4 leaves a gap after 3; the one at x = 5 touches but changes colour, so that point is
// held twice and the count is 4 + 2 + 2 = 8.
TEST(PicturePaths, SegmentsThatMeetBecomeOnePolyline) {
  PicturePaths paths;
  // A grid line's visible parts: two runs of joined segments with a gap.
  paths.add(0, 0, 1, 0, 2);
  paths.add(1, 0, 2, 0.5, 2);
  paths.add(2, 0.5, 3, 0, 2);
  paths.add(4, 0, 5, 0, 2);
  paths.add(5, 0, 6, 0, 3);  // another colour starts another polyline
  paths.add(6, 0, 7, 0, 0);  // the background draws nothing
  struct Line {
    int colour;
    std::vector<double> xs;
  };
  std::vector<Line> got;
  paths.forEach([&](int colour, const PicturePoint* points, size_t count) {
    Line line{colour, {}};
    for (size_t k = 0; k < count; ++k) line.xs.push_back(points[k].x);
    got.push_back(line);
  });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].colour, 2);
  EXPECT_EQ(got[0].xs, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(got[1].xs, (std::vector<double>{4, 5}));
  EXPECT_EQ(got[2].colour, 3);
  EXPECT_EQ(got[2].xs, (std::vector<double>{5, 6}));
  EXPECT_EQ(paths.pointCount(), 8u);
}

// The points a thinning keeps, fed as the pictures feed it.
std::vector<std::pair<double, double>> thinned(const std::vector<std::pair<double, double>>& line, double tolerance) {
  PolylineThinning thinning(tolerance);
  std::vector<std::pair<double, double>> kept{line.front()};
  thinning.start(line.front().first, line.front().second);
  // next() answers for the point before the one it is given: true means line[k - 1] has to stay.
  // The last point has no successor, so it is added after the loop.
  for (size_t k = 1; k < line.size(); ++k)
    if (thinning.next(line[k].first, line[k].second)) kept.push_back(line[k - 1]);
  kept.push_back(line.back());
  return kept;
}

// Projects p onto the line through a and b and clamps t, so a point beyond an end is measured to
// that end. With p = (3, 4), a = (0, 0) and b = (2, 0), t = 6 / 4 becomes 1 and the distance is
// hypot(1, 4). If a and b coincide, t is 0 and nothing is divided by zero.
double distanceToSegment(std::pair<double, double> p, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second, length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.first - a.first - t * dx, p.second - a.second - t * dy);
}

TEST(PolylineThinning, EveryPointLeftOutLiesWithinTheToleranceOfTheLineKept) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> line;
    size_t keptAtMost;
  };
  std::vector<std::pair<double, double>> straight, wavy, walk, back;
  for (int k = 0; k <= 100; ++k) straight.push_back({k * 0.1, (k % 2) * 0.004});  // noise below the tolerance
  for (int k = 0; k <= 400; ++k) wavy.push_back({k * 0.05, std::sin(k * 0.05)});
  // The fixed seed gives the same walk on each run, so a failure can be repeated. x steps by -0.3
  // to 0.7 and drifts right; y steps by -0.5 to 0.5.
  unsigned seed = 12345;
  double x = 0, y = 0;
  for (int k = 0; k <= 2000; ++k) {
    seed = seed * 1103515245u + 12345u;
    x += double(seed >> 16 & 255) / 255 - 0.3;
    y += double(seed >> 8 & 255) / 255 - 0.5;
    walk.push_back({x, y});
  }
  back = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}};  // turns back on itself
  const Case cases[] = {
      {"a straight line with noise below the tolerance: its ends", straight, 2},
      {"a smooth curve: far fewer points", wavy, 60},
      {"a random walk: what it keeps still follows it", walk, 2001},
      {"a line turning back keeps its far end", back, 3},
  };
  const double tolerance = 0.01;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto kept = thinned(c.line, tolerance);
    EXPECT_LE(kept.size(), c.keptAtMost);
    EXPECT_EQ(kept.front(), c.line.front());
    EXPECT_EQ(kept.back(), c.line.back());
    // Each point of the line is near the kept polyline, and within the part
    // of it that spans the point's place in the line.
    size_t segment = 0;
    for (size_t k = 0; k < c.line.size(); ++k) {
      // segment only moves forward, so the kept line has to pass the points in their order. It
      // stops at the last segment, kept.size() - 2; thinned() returns at least two points, so the
      // subtraction cannot wrap. The factor 1.0001 leaves room for rounding.
      while (segment + 1 < kept.size() - 1 &&
             distanceToSegment(c.line[k], kept[segment], kept[segment + 1]) > tolerance * 1.0001)
        ++segment;
      EXPECT_LE(distanceToSegment(c.line[k], kept[segment], kept[segment + 1]), tolerance * 1.0001) << k;
    }
  }
  // The points on the way back also lie on the first kept segment, so the loop above never moves
  // on for this line; the turning point is checked by itself.
  EXPECT_EQ(thinned(back, tolerance)[1], std::make_pair(3.0, 0.0));
}

// The zigzag ends at (100, 0) and the line then turns up, so the three points kept are (0, 0),
// (100, 0) and (100, 50). The tolerance is set before the first add, because thinning happens as
// segments arrive.
TEST(PicturePaths, ThinnedAsTheyComeWithATolerance) {
  PicturePaths paths;
  paths.setTolerance(0.01);
  for (int k = 0; k < 100; ++k) paths.add(k, 0.001 * (k % 2), k + 1, 0.001 * ((k + 1) % 2), 2);  // straight within 0.01
  paths.add(100, 0, 100, 50, 2);                                                                 // a corner
  EXPECT_EQ(paths.polylineCount(), 1u);
  EXPECT_EQ(paths.pointCount(), 3u);
}

TEST(PicturePaths, APolylineLongerThanABlockGoesOnFromWhereItStopped) {
  PicturePaths paths;
  const int n = 200000;
  for (int k = 0; k < n; ++k) paths.add(k, 0, k + 1, 0, 2);
  std::vector<float> xs;
  paths.forEach([&](int, const PicturePoint* points, size_t count) {
    // Each piece starts where the last one ended.
    if (!xs.empty()) {
      EXPECT_EQ(points[0].x, xs.back());
    }
    // Later pieces skip their first point, which is already in xs; otherwise each cut would add
    // one point too many.
    for (size_t k = xs.empty() ? 0 : 1; k < count; ++k) xs.push_back(points[k].x);
  });
  ASSERT_EQ(xs.size(), size_t(n) + 1);
  for (int k = 0; k <= n; ++k) ASSERT_EQ(xs[size_t(k)], float(k));
  // Shows that the line really was split; without a cut the checks above would prove nothing about
  // going on.
  EXPECT_GT(paths.polylineCount(), 1u);
}

// The text after the last dot decides, so x.y.Png is a PNG, while a bare png has no dot and gives
// no format.
TEST(PictureFormatOf, TheExtensionInAnyCase) {
  EXPECT_EQ(pictureFormatOf("a/OVER.SVG"), PictureFormat::Svg);
  EXPECT_EQ(pictureFormatOf("over.pdf"), PictureFormat::Pdf);
  EXPECT_EQ(pictureFormatOf("x.y.Png"), PictureFormat::Png);
  EXPECT_EQ(pictureFormatOf("over.txt"), std::nullopt);
  EXPECT_EQ(pictureFormatOf("png"), std::nullopt);
}

}  // namespace
}  // namespace kolven
