#pragma once
#include <cstddef>
#include <span>
#include <vector>

// The contour segments of a figure joined into the lines of each level.
namespace kolven {

struct LinePoint {
  double x, y;
  bool operator==(const LinePoint&) const = default;
};

// One contour segment in figure coordinates, with the level it belongs to.
struct LevelSegment {
  LinePoint a, b;
  float level;
};

// A line of one level: its points in order; a closed line ends where it
// starts (its last point repeats the first).
struct LevelLine {
  float level;
  std::vector<LinePoint> points;
  bool closed = false;
};

// Joins the segments of each level into lines. Ends closer than tolerance
// count as one point, so that the crossings one cell edge gives its two cells
// (worked out in two ways, a rounding apart) join; a line that ends at the
// grid's edge or at a hole stays open. Where more than two segments meet,
// the walk goes on along the first one not yet taken. Segments of no length
// and segments with a point that is not finite are left out. The lines come in the order of their first segment, so the
// result depends only on the segments and their order.
std::vector<LevelLine> joinLevelLines(std::span<const LevelSegment> segments, double tolerance);

// A tolerance for joinLevelLines: a millionth of the segments' extent.
double joiningTolerance(std::span<const LevelSegment> segments);

}  // namespace kolven
