/*
 * Joins the loose segments of level curves into open and closed lines as they arrive. The free
 * ends of each line are kept in ends_, chained by index from the slots of a hash table keyed by
 * grid cell and level. add() looks up the ends near a segment's two points and starts, lengthens,
 * closes or merges lines accordingly. Points put on ahead of a line's start wait in its Joining
 * entry until close(), a merge or finish() puts them in place. finish() must follow the last add()
 * and come before the lines are read, since it drops the joining state and the merged lines.
 */
#include "output/level_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kolven {

namespace {

// A hash table's cells are this many tolerances wide: an end away from its
// cell's sides looks in that cell alone.
constexpr double kCellTolerances = 64;
// Far beyond the segments' extent cells merge; that only makes them fuller.
constexpr int64_t kCellLimit = int64_t(1) << 30;

bool finite(PicturePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// A tolerance that is not positive becomes 1e-12, which keeps the division for perSide_ finite.
// The slot count must be a power of two, because homeOf masks with it; growTable keeps it so by
// doubling.
LevelLineJoiner::LevelLineJoiner(double tolerance, double thinning)
    : tolerance_(tolerance > 0 ? tolerance : 1e-12),
      perSide_(1 / (tolerance_ * kCellTolerances)),
      thinning_(std::max(0.0, thinning)),
      slots_(64) {}

// Rounds down, also below zero: at a tolerance of 0.5 a cell is 32 wide, so 70 falls in cell 2 and
// -1 in cell -1. The limits are applied before the conversion, as a double beyond int64_t's range
// must not be converted.
int64_t LevelLineJoiner::cell(double v) const {
  const double c = std::floor(v * perSide_);
  return c < -double(kCellLimit) ? -kCellLimit : c > double(kCellLimit) ? kCellLimit : int64_t(c);
}

size_t LevelLineJoiner::homeOf(int64_t cx, int64_t cy, float level) const {
  uint32_t bits;
  // The level is hashed by its bits, so levels that compare equal must have equal bits; add() sees
  // to that for zero.
  std::memcpy(&bits, &level, sizeof bits);
  uint64_t h = uint64_t(cx) * 0x9E3779B97F4A7C15ull;
  h ^= (uint64_t(cy) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= (uint64_t(bits) + 0x165667B19E3779F9ull) * 0xD6E8FEB86659FD93ull;
  h ^= h >> 29;
  return size_t(h) & (slots_.size() - 1);
}

// The slot of a level's cell: its own, or the empty one where it would go.
size_t LevelLineJoiner::slotOf(int64_t cx, int64_t cy, float level) const {
  const size_t mask = slots_.size() - 1;
  // The probing ends because there is always an empty slot: addEnd keeps the table at most half
  // full.
  for (size_t k = homeOf(cx, cy, level);; k = (k + 1) & mask) {
    const Slot& s = slots_[k];
    if (s.head < 0 || (s.cx == cx && s.cy == cy && s.level == level)) return k;
  }
}

// Looks in the cells touched by the square of one tolerance around p, and gives -1 when no end of
// this level is near. Choosing by line and side makes the answer independent of the order within a
// chain.
int32_t LevelLineJoiner::findEnd(PicturePoint p, float level) const {
  const int64_t x0 = cell(double(p.x) - tolerance_), x1 = cell(double(p.x) + tolerance_);
  const int64_t y0 = cell(double(p.y) - tolerance_), y1 = cell(double(p.y) + tolerance_);
  int32_t found = -1;
  for (int64_t cx = x0; cx <= x1; ++cx)
    for (int64_t cy = y0; cy <= y1; ++cy)
      for (int32_t e = slots_[slotOf(cx, cy, level)].head; e >= 0; e = ends_[size_t(e)].next) {
        const End& end = ends_[size_t(e)];
        // Sharing a cell is not enough, as it is far wider than the tolerance; each axis is tested
        // on its own.
        if (std::fabs(double(end.p.x) - p.x) > tolerance_ || std::fabs(double(end.p.y) - p.y) > tolerance_) continue;
        // The earliest line's, its start before its end.
        if (found < 0 || end.line < ends_[size_t(found)].line ||
            (end.line == ends_[size_t(found)].line && end.side < ends_[size_t(found)].side))
          found = e;
      }
  return found;
}

void LevelLineJoiner::growTable() {
  std::vector<Slot> old(slots_.size() * 2);
  // The larger, empty table must be in place before slotOf is called, which searches slots_. Only
  // the slots move; the chains hang on their heads by index and stay as they are.
  old.swap(slots_);
  for (const Slot& s : old)
    if (s.head >= 0) slots_[slotOf(s.cx, s.cy, s.level)] = s;
}

int32_t LevelLineJoiner::addEnd(uint32_t line, int side, PicturePoint p, float level) {
  const int64_t cx = cell(p.x), cy = cell(p.y);
  size_t slot = slotOf(cx, cy, level);
  if (slots_[slot].head < 0) {
    // Counts the new slot first: the 33rd in a table of 64 doubles it to 128. The slot is then
    // looked up again, because the mask has changed.
    if (++filled_ * 2 > slots_.size()) {
      growTable();
      slot = slotOf(cx, cy, level);
    }
    slots_[slot] = {cx, cy, level, -1};
  }
  int32_t e = freeEnds_;
  // Removed ends are used again first, linked through their own next.
  if (e >= 0) {
    freeEnds_ = ends_[size_t(e)].next;
  } else {
    e = int32_t(ends_.size());
    ends_.emplace_back();
  }
  ends_[size_t(e)] = {p, level, cx, cy, line, side, slots_[slot].head};
  slots_[slot].head = e;
  joining_[line].ends[side] = e;
  return e;
}

// Linear probing's deletion: the slots after it that would not be found
// past a gap move back into it.
void LevelLineJoiner::eraseSlot(size_t i) {
  const size_t mask = slots_.size() - 1;
  for (size_t j = i;;) {
    j = (j + 1) & mask;
    if (slots_[j].head < 0) break;
    const Slot moved = slots_[j];
    const size_t home = homeOf(moved.cx, moved.cy, moved.level);
    // An entry stays when its home lies after the gap and no later than its slot, counted round
    // the table. With the gap at 5, an entry at 7 whose home is 6 stays; one whose home is 4 moves
    // to 5 and leaves the gap at 7. The second case is for a j that has wrapped past the end.
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    slots_[i] = moved;
    i = j;
  }
  slots_[i].head = -1;
  --filled_;
}

void LevelLineJoiner::removeEnd(int32_t e) {
  End& end = ends_[size_t(e)];
  joining_[end.line].ends[end.side] = -1;
  const size_t slot = slotOf(end.cx, end.cy, end.level);
  // Walks the links rather than the ends, so that the first of a chain is taken out like any
  // other.
  int32_t* link = &slots_[slot].head;
  while (*link != e) link = &ends_[size_t(*link)].next;
  *link = end.next;
  if (slots_[slot].head < 0) {
    slots_[slot].head = 0;  // still taken while the slots after it move back
    eraseSlot(slot);
  }
  end.next = freeEnds_;
  freeEnds_ = e;
}

// Both lists grow at their back, so points before the start are held in reverse and nothing is
// shifted.
void LevelLineJoiner::extend(uint32_t line, int side, PicturePoint p) {
  if (side == 1)
    lines_[line].points.push_back(p);
  else
    joining_[line].before.push_back(p);
}

void LevelLineJoiner::thin(LevelLine& line) {
  if (thinning_ > 0 && line.points.size() > 2) {
    thinPolyline(line.points.data(), line.points.size(), thinning_, scratch_);
    line.points.assign(scratch_.begin(), scratch_.end());
  }
  line.points.shrink_to_fit();
}

// The segment that closes the line adds no point of its own. With points p0 p1 p2 and q1 then q2
// put on before p0, the result is p0 p1 p2 q2 q1 p0. Thinning happens here, once, as finish()
// passes over closed lines.
void LevelLineJoiner::close(uint32_t line) {
  LevelLine& l = lines_[line];
  // Round from the start of its first segment: the points before that start
  // come after its end.
  std::vector<PicturePoint>& before = joining_[line].before;
  l.points.insert(l.points.end(), before.rbegin(), before.rend());
  std::vector<PicturePoint>().swap(before);
  // A closed line ends on the very point it starts at.
  l.points.push_back(l.points.front());
  l.closed = true;
  thin(l);
}

void LevelLineJoiner::add(PicturePoint a, PicturePoint b, float level) {
  if (!finite(a) || !finite(b) || !std::isfinite(level)) return;
  if (level == 0) level = 0;  // -0 is the same level, and hashes as 0
  // levels_ stays sorted without repeats; comparing with the last one first spares the search when
  // it is the same.
  if (levels_.empty() || levels_.back() != level) {
    const auto at = std::lower_bound(levels_.begin(), levels_.end(), level);
    if (at == levels_.end() || *at != level) levels_.insert(at, level);
  }
  left_ = std::min({left_, a.x, b.x});
  right_ = std::max({right_, a.x, b.x});
  bottom_ = std::min({bottom_, a.y, b.y});
  top_ = std::max({top_, a.y, b.y});
  // A segment this short makes no line, but its level and extent have been counted above.
  if (std::fabs(double(a.x) - b.x) <= tolerance_ && std::fabs(double(a.y) - b.y) <= tolerance_) return;

  const int32_t ea = findEnd(a, level);
  uint32_t lineA = 0, lineB = 0;
  int sideA = 0, sideB = 0;
  if (ea >= 0) {
    lineA = ends_[size_t(ea)].line;
    sideA = ends_[size_t(ea)].side;
    // Taken out before b is looked up, or a short segment could find the same end for both its
    // points.
    removeEnd(ea);
  }
  const int32_t eb = findEnd(b, level);
  if (eb >= 0) {
    lineB = ends_[size_t(eb)].line;
    sideB = ends_[size_t(eb)].side;
    removeEnd(eb);
  }
  if (ea < 0 && eb < 0) {
    const auto line = uint32_t(lines_.size());
    lines_.push_back({level, {a, b}, false});
    joining_.emplace_back();
    addEnd(line, 0, a, level);
    addEnd(line, 1, b, level);
  } else if (eb < 0) {
    // Only the new point is added; the line keeps its own end point in place of a.
    extend(lineA, sideA, b);
    addEnd(lineA, sideA, b, level);
  } else if (ea < 0) {
    extend(lineB, sideB, a);
    addEnd(lineB, sideB, a, level);
  } else if (lineA == lineB) {
    close(lineA);
  } else {
    // The later line goes onto the earlier, from the end the segment meets.
    const bool aFirst = lineA < lineB;
    // Keeping the earlier line leaves the lines in the order of their first segments.
    const uint32_t keep = aFirst ? lineA : lineB, gone = aFirst ? lineB : lineA;
    const int keepSide = aFirst ? sideA : sideB, goneSide = aFirst ? sideB : sideA;
    std::vector<PicturePoint>& before = joining_[gone].before;
    std::vector<PicturePoint>& after = lines_[gone].points;
    std::vector<PicturePoint>& onto = keepSide == 1 ? lines_[keep].points : joining_[keep].before;
    // Walks the later line away from the meeting point: if p0 p1 is met at p1 by the end of r0 r1,
    // the result is p0 p1 r1 r0.
    if (goneSide == 0) {
      onto.insert(onto.end(), before.rbegin(), before.rend());
      onto.insert(onto.end(), after.begin(), after.end());
    } else {
      onto.insert(onto.end(), after.rbegin(), after.rend());
      onto.insert(onto.end(), before.begin(), before.end());
    }
    std::vector<PicturePoint>().swap(before);
    std::vector<PicturePoint>().swap(after);
    // The emptied line keeps its place until finish(), so that the line numbers held by the ends
    // stay valid.
    joining_[gone].dead = true;
    const int32_t far = joining_[gone].ends[1 - goneSide];
    joining_[gone].ends[1 - goneSide] = -1;
    // The far end has not moved, so its table entry stands; only its owner and side change.
    ends_[size_t(far)].line = keep;
    ends_[size_t(far)].side = keepSide;
    joining_[keep].ends[keepSide] = far;
  }
}

void LevelLineJoiner::finish() {
  if (joining_.empty()) return;
  size_t kept = 0;
  for (size_t n = 0; n < lines_.size(); ++n) {
    if (joining_[n].dead) continue;
    LevelLine& line = lines_[n];
    std::vector<PicturePoint>& before = joining_[n].before;
    // Points held before the start go in reversed: q1 then q2 before p0 p1 give q2 q1 p0 p1.
    if (!before.empty()) line.points.insert(line.points.begin(), before.rbegin(), before.rend());
    std::vector<PicturePoint>().swap(before);
    if (!line.closed) thin(line);
    if (kept != n) lines_[kept] = std::move(line);
    ++kept;
  }
  lines_.resize(kept);
  lines_.shrink_to_fit();
  std::vector<Joining>().swap(joining_);
  std::vector<End>().swap(ends_);
  std::vector<Slot>(64).swap(slots_);
  freeEnds_ = -1;
  filled_ = 0;
  std::vector<PicturePoint>().swap(scratch_);
}

// The order of the segments matters: it sets the order of the lines and, where several ends are
// near, which of them are joined. Coordinates are narrowed to float before they are compared.
std::vector<LevelLine> joinLevelLines(std::span<const LevelSegment> segments, double tolerance) {
  LevelLineJoiner joiner(tolerance);
  for (const LevelSegment& s : segments)
    joiner.add({float(s.a.x), float(s.a.y)}, {float(s.b.x), float(s.b.y)}, s.level);
  joiner.finish();
  return std::move(joiner.lines());
}

}  // namespace kolven
