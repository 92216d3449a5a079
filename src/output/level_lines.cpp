#include "output/level_lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>

#include "core/ordered_work.h"

namespace kolven {

namespace {

constexpr size_t kSegmentsJoinedAtOnce = size_t(1) << 21;

// The ends of one level's segments merged into nodes: an end within the
// tolerance of a node (on both axes) becomes the first such node. Found
// through a hash table of square cells many tolerances wide, each holding
// the chain of its nodes, so that an end away from its cell's sides looks in
// that cell alone: all in a few flat arrays, as a level's lines take millions
// of ends.
class EndNodes {
 public:
  EndNodes(double tolerance, size_t ends) : tolerance_(tolerance), side_(tolerance * kCellTolerances) {
    // Most ends meet one other: room for that many nodes before the table grows.
    resize(std::max<size_t>(16, std::bit_ceil(ends)));
    points_.reserve(ends / 2);
    nextInCell_.reserve(ends / 2);
  }

  int node(LinePoint p) {
    const int64_t x0 = cell(p.x - tolerance_), x1 = cell(p.x + tolerance_);
    const int64_t y0 = cell(p.y - tolerance_), y1 = cell(p.y + tolerance_);
    int found = -1;
    for (int64_t cx = x0; cx <= x1; ++cx)
      for (int64_t cy = y0; cy <= y1; ++cy)
        for (int n = slot(cx, cy).head; n >= 0; n = nextInCell_[size_t(n)]) {
          const LinePoint q = points_[size_t(n)];
          if (std::fabs(q.x - p.x) <= tolerance_ && std::fabs(q.y - p.y) <= tolerance_ && (found < 0 || n < found))
            found = n;
        }
    if (found >= 0) return found;
    const int n = int(points_.size());
    Slot* own = &slot(cell(p.x), cell(p.y));
    if (own->head < 0 && ++filled_ * 2 > slots_.size()) {
      resize(2 * slots_.size());
      own = &slot(cell(p.x), cell(p.y));
    }
    points_.push_back(p);
    nextInCell_.push_back(own->head);
    own->head = n;
    return n;
  }
  size_t count() const { return points_.size(); }

 private:
  static constexpr double kCellTolerances = 64;
  // Far beyond the segments' extent cells merge; that only makes them fuller.
  static constexpr int64_t kCellLimit = int64_t(1) << 30;
  struct Slot {
    uint64_t key;
    int head;  // the cell's last node, -1 for an empty slot
  };

  int64_t cell(double v) const {
    const double c = std::floor(v / side_);
    return c < -double(kCellLimit) ? -kCellLimit : c > double(kCellLimit) ? kCellLimit : int64_t(c);
  }
  // The slot of a cell: the cell's own, or the empty one where it would go.
  Slot& slot(int64_t cx, int64_t cy) { return slotOf(uint64_t(cx + kCellLimit) << 32 | uint64_t(cy + kCellLimit)); }
  Slot& slotOf(uint64_t key) {
    const size_t mask = slots_.size() - 1;
    for (size_t k = size_t((key * 0x9E3779B97F4A7C15ull) >> shift_);; k = (k + 1) & mask) {
      Slot& s = slots_[k];
      if (s.head < 0) {
        s.key = key;
        return s;
      }
      if (s.key == key) return s;
    }
  }

  // A table of a power of two slots, at most half of them taken.
  void resize(size_t slots) {
    std::vector<Slot> old(slots, Slot{0, -1});
    old.swap(slots_);
    shift_ = 64 - std::countr_zero(slots);
    for (const Slot& s : old)
      if (s.head >= 0) slotOf(s.key) = s;
  }

  double tolerance_, side_;
  int shift_ = 64;     // of a key's hash to a slot
  size_t filled_ = 0;  // slots taken
  std::vector<Slot> slots_;
  std::vector<LinePoint> points_;
  std::vector<int> nextInCell_;
};

// Joins one level's segments (given by index, in order). Each line comes with
// its first segment's place, the lowest of its segments.
void joinLevel(std::span<const LevelSegment> segments, const std::vector<size_t>& indices, double tolerance,
               std::vector<std::pair<size_t, LevelLine>>& out) {
  struct Edge {
    int from, to;   // nodes
    size_t source;  // the segment's place in the figure's order
  };
  std::vector<Edge> edges;
  edges.reserve(indices.size());
  size_t nodeCount = 0;
  {
    EndNodes nodes(tolerance, 2 * indices.size());
    for (size_t k : indices) {
      const LevelSegment& s = segments[k];
      if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) || !std::isfinite(s.b.y)) continue;
      const int from = nodes.node(s.a), to = nodes.node(s.b);
      if (from != to) edges.push_back({from, to, k});
    }
    nodeCount = nodes.count();
  }
  // The edges at each node, in order: node n's are at[first[n]] to at[first[n + 1]].
  std::vector<uint32_t> first(nodeCount + 1, 0);
  for (const Edge& e : edges) {
    ++first[size_t(e.from) + 1];
    ++first[size_t(e.to) + 1];
  }
  for (size_t n = 1; n < first.size(); ++n) first[n] += first[n - 1];
  std::vector<uint32_t> at(first.back());
  {
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (size_t e = 0; e < edges.size(); ++e) {
      at[fill[size_t(edges[e].from)]++] = uint32_t(e);
      at[fill[size_t(edges[e].to)]++] = uint32_t(e);
    }
  }
  std::vector<char> taken(edges.size(), 0);
  // The next edge not yet taken at a node, and the point at its far end.
  auto next = [&](int node, LinePoint& far) -> int {
    for (size_t k = first[size_t(node)]; k < first[size_t(node) + 1]; ++k) {
      const uint32_t e = at[k];
      if (taken[size_t(e)]) continue;
      taken[size_t(e)] = 1;
      const Edge& edge = edges[size_t(e)];
      const LevelSegment& s = segments[edge.source];
      far = edge.from == node ? s.b : s.a;
      return edge.from == node ? edge.to : edge.from;
    }
    return -1;
  };
  std::vector<LinePoint> backward;
  for (size_t e = 0; e < edges.size(); ++e) {
    if (taken[e]) continue;
    taken[e] = 1;
    const Edge& edge = edges[e];
    const LevelSegment& s = segments[edge.source];
    LevelLine line{s.level, {s.a, s.b}, false};
    int end = edge.to;
    LinePoint far{};
    for (int n = next(end, far); n >= 0; n = next(end, far)) {
      line.points.push_back(far);
      end = n;
    }
    line.closed = end == edge.from;
    backward.clear();
    int start = edge.from;
    if (!line.closed) {
      for (int n = next(start, far); n >= 0; n = next(start, far)) {
        backward.push_back(far);
        start = n;
      }
      line.closed = start == end;
      line.points.insert(line.points.begin(), backward.rbegin(), backward.rend());
    }
    // A closed line ends on the very point it starts at.
    if (line.closed) line.points.back() = line.points.front();
    out.emplace_back(edge.source, std::move(line));
  }
}

}  // namespace

std::vector<LevelLine> joinLevelLines(std::span<const LevelSegment> segments, double tolerance) {
  if (!(tolerance > 0)) tolerance = 1e-12;
  // Each level's segments in order, the levels in the order they first come.
  std::vector<std::vector<size_t>> byLevel;
  std::map<float, size_t> slot;
  for (size_t k = 0; k < segments.size(); ++k) {
    const float level = segments[k].level;
    auto [it, added] = slot.try_emplace(level, byLevel.size());
    if (added) byLevel.emplace_back();
    byLevel[it->second].push_back(k);
  }
  // The levels are joined side by side, as many at once as hold about
  // kSegmentsJoinedAtOnce segments between them (joining takes some tens of
  // bytes a segment until a level's lines are made), the largest first; the
  // lines then go in the order of their first segment, so the result depends
  // on neither the threads nor the grouping.
  std::vector<std::vector<std::pair<size_t, LevelLine>>> joined(byLevel.size());
  std::vector<size_t> largestFirst(byLevel.size());
  std::iota(largestFirst.begin(), largestFirst.end(), 0);
  std::stable_sort(largestFirst.begin(), largestFirst.end(),
                   [&](size_t a, size_t b) { return byLevel[a].size() > byLevel[b].size(); });
  for (size_t from = 0; from < largestFirst.size();) {
    size_t to = from, inGroup = 0;
    while (to < largestFirst.size() &&
           (to == from || inGroup + byLevel[largestFirst[to]].size() <= kSegmentsJoinedAtOnce))
      inGroup += byLevel[largestFirst[to++]].size();
    runInOrder(
        int(to - from), workerCount(0), int(to - from),
        [&](int item, int) {
          const size_t level = largestFirst[from + size_t(item)];
          joinLevel(segments, byLevel[level], tolerance, joined[level]);
        },
        [](int, int) {});
    from = to;
  }
  std::vector<std::pair<size_t, LevelLine>> ordered;
  size_t count = 0;
  for (const auto& level : joined) count += level.size();
  ordered.reserve(count);
  for (auto& level : joined)
    for (auto& entry : level) ordered.push_back(std::move(entry));
  joined.clear();
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<LevelLine> lines;
  lines.reserve(ordered.size());
  for (auto& entry : ordered) lines.push_back(std::move(entry.second));
  return lines;
}

double joiningTolerance(std::span<const LevelSegment> segments) {
  double extent = 0;
  for (const LevelSegment& s : segments)
    extent = std::max({extent, std::fabs(s.a.x), std::fabs(s.a.y), std::fabs(s.b.x), std::fabs(s.b.y)});
  return extent > 0 && std::isfinite(extent) ? extent * 1e-6 : 1e-12;
}

}  // namespace kolven
