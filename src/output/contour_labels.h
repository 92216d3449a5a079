#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "output/level_lines.h"

// Where the level labels of a contour map go: along the lines, each line
// broken under its labels, no label over another label or over a line.
// Everything here is in page coordinates (points, y growing downward).
namespace kolven {

// A line to label and how wide its label's text is.
struct LineToLabel {
  std::vector<LinePoint> points;
  bool closed = false;
  double textWidth = 0;
};

// A straight piece of ink that no label may cover: a frame, another figure's line.
struct PageSegment {
  LinePoint a, b;
};

// A label's box: centred on its place, turned by angle (radians, the text's
// baseline from left to right, never upside down), its half sides holding
// the text and a margin.
struct LabelBox {
  LinePoint centre;
  double angle = 0;
  double halfWidth = 0, halfHeight = 0;
  double cosine = 1, sine = 0;  // of angle

  static LabelBox turned(LinePoint centre, double angle, double halfWidth, double halfHeight);
  // The box's corners, in order around it.
  std::array<LinePoint, 4> corners() const;
};

struct PlacedLabel {
  size_t line;  // its place in the lines given
  LabelBox box;
  double size = 1;  // its text's size, a part of the settings' textHeight
};

struct LabelSettings {
  double textHeight = 7;  // the labels' font size
  double smaller = 0.75;  // the size tried, as a part of it, where a line has no room for the full one
  double margin = 1;      // around the text, kept clear of ink
  double spacing = 180;   // the arc length between labels on a long line
  double left = 0, top = 0, right = 0, bottom = 0;  // labels stay inside
};

struct LabelledLines {
  std::vector<PlacedLabel> labels;
  // Each line's parts once the labels' gaps are cut out of it, as open polylines.
  std::vector<std::vector<std::vector<LinePoint>>> parts;
};

// Places the labels: every line long enough to carry one (three times its
// label's width) and curving gently enough somewhere along it gets one where
// nothing else is in the way, closed lines first and the shorter of them
// first; a line with no room for one gets a smaller one where that has room;
// then long lines get more, one in each spacing of arc length. A line whose
// neighbours run closer to it than a label is high stays unlabelled.
LabelledLines placeLabels(std::span<const LineToLabel> lines, std::span<const PageSegment> obstacles,
                          const LabelSettings& settings);

// Whether the segment from a to b passes through the box (touching its edge
// does not count).
bool segmentCrossesBox(LinePoint a, LinePoint b, const LabelBox& box);
// Whether two boxes overlap (touching does not count).
bool boxesOverlap(const LabelBox& a, const LabelBox& b);

}  // namespace kolven
