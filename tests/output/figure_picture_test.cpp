#include "output/figure_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolven {
namespace {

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
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    const std::vector<double> got = roundTicks(c.from, c.to);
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
  const Case cases[] = {
      {"ink in a corner: its extent and a fiftieth of its long side",
       {{10, 10, 30, 12, kGreen}, {20, 20, 25, 15, kGreen}},
       {9.6, 30.4, 9.6, 20.4}},
      {"a flat line keeps the margin of its length", {{-10, 5, 10, 5, kGreen}}, {-10.4, 10.4, 4.6, 5.4}},
      {"what the window cuts off is not framed", {{30, 0, 60, 10, kGreen}}, {29.76, 42, -0.24, 10.24}},
      {"ink filling the window", {{-42, -42, 42, 42, kGreen}}, window},
      {"the page's colour is no ink", {{0, 0, 1, 1, kGreen}, {-40, -40, 40, 40, kBackground}}, {-.02, 1.02, -.02, 1.02}},
      {"no ink", {}, window},
      {"ink only outside the window", {{50, 50, 60, 60, kGreen}}, window},
      {"a single point", {{3, 4, 3, 4, kGreen}}, window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FigurePicture p;
    for (const Segment& s : c.segments) p.paths.add(s.x1, s.y1, s.x2, s.y2, s.colour);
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

TEST(PictureFormatOf, TheExtensionInAnyCase) {
  EXPECT_EQ(pictureFormatOf("a/OVER.SVG"), PictureFormat::Svg);
  EXPECT_EQ(pictureFormatOf("over.pdf"), PictureFormat::Pdf);
  EXPECT_EQ(pictureFormatOf("x.y.Png"), PictureFormat::Png);
  EXPECT_EQ(pictureFormatOf("over.txt"), std::nullopt);
  EXPECT_EQ(pictureFormatOf("png"), std::nullopt);
}

}  // namespace
}  // namespace kolven
