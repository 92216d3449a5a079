#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "output/polyline_thinning.h"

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
  std::vector<PicturePoint> points;
  bool closed = false;
};

// Joins the segments of each level into lines as they come, so that a
// contour map holds its lines, not its segments. Ends closer than the
// tolerance (on both axes) count as one point, so that the crossings one
// cell edge gives its two cells (worked out in two ways, a rounding apart)
// join; a line that ends at the grid's edge or at a hole stays open. An end
// joins one other: where more than two segments meet, the later ones start
// lines of their own. Segments of no length and segments with a point or a
// level that is not finite are left out. The lines come in the order of
// their first segment, each the way that segment runs (a closed one from its
// start), so the result depends only on the segments and their order. Only
// the ends still open are looked up: what it holds besides the lines' points
// is the size of the front of a walk.
class LevelLineJoiner {
 public:
  // Points within thinning of the line through their neighbours are left out
  // once a line is closed or the segments end; 0 keeps every point.
  explicit LevelLineJoiner(double tolerance = 1e-12, double thinning = 0);
  void add(PicturePoint a, PicturePoint b, float level);
  // The segments have ended: the lines in the order of their first segment.
  // Nothing may be added after.
  void finish();
  // The lines: whole once finished.
  const std::vector<LevelLine>& lines() const { return lines_; }
  std::vector<LevelLine>& lines() { return lines_; }

  // The levels of the segments added, rising, each once.
  const std::vector<float>& levels() const { return levels_; }
  // The extent of the segments' points; empty when none is finite.
  bool hasInk() const { return left_ <= right_; }
  float left() const { return left_; }
  float right() const { return right_; }
  float bottom() const { return bottom_; }
  float top() const { return top_; }

 private:
  // An open end of a line, in the chain of its cell's ends (or, once
  // removed, in the chain of free records).
  struct End {
    PicturePoint p;
    float level;
    int64_t cx, cy;
    uint32_t line;
    int side;  // 0 the line's start, 1 its end
    int32_t next;
  };
  // A cell of one level that holds open ends; head -1 for an empty slot.
  struct Slot {
    int64_t cx = 0, cy = 0;
    float level = 0;
    int32_t head = -1;
  };
  // Lines are numbered by their first segment; a line joined onto an earlier
  // one is left empty (dead) until finish.
  struct Joining {
    std::vector<PicturePoint> before;  // points before the first segment's, nearest first
    int32_t ends[2] = {-1, -1};        // open end records: start, end; -1 once closed
    bool dead = false;
  };
  int64_t cell(double v) const;
  size_t homeOf(int64_t cx, int64_t cy, float level) const;
  size_t slotOf(int64_t cx, int64_t cy, float level) const;
  int32_t findEnd(PicturePoint p, float level) const;
  int32_t addEnd(uint32_t line, int side, PicturePoint p, float level);
  void removeEnd(int32_t end);
  void growTable();
  void eraseSlot(size_t slot);
  void extend(uint32_t line, int side, PicturePoint p);
  void close(uint32_t line);
  void thin(LevelLine& line);

  double tolerance_, perSide_, thinning_;  // perSide_: cells per figure unit
  std::vector<LevelLine> lines_;
  std::vector<Joining> joining_;
  std::vector<End> ends_;
  int32_t freeEnds_ = -1;
  std::vector<Slot> slots_;
  size_t filled_ = 0;
  std::vector<float> levels_;
  float left_ = INFINITY, right_ = -INFINITY, bottom_ = INFINITY, top_ = -INFINITY;
  std::vector<PicturePoint> scratch_;
};

// Joins the segments of each level into lines, as LevelLineJoiner does.
std::vector<LevelLine> joinLevelLines(std::span<const LevelSegment> segments, double tolerance);

}  // namespace kolven
