#include "output/level_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace kolven {

namespace {

// The ends of one level's segments merged into nodes: ends within the
// tolerance of a node become that node. Found through a grid of cells the
// size of the tolerance, so only the 3 by 3 cells around an end are searched.
class EndNodes {
 public:
  explicit EndNodes(double tolerance) : tolerance_(tolerance) {}

  int node(LinePoint p) {
    const int64_t cx = cell(p.x), cy = cell(p.y);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto found = cells_.find(key(cx + dx, cy + dy));
        if (found == cells_.end()) continue;
        for (int n : found->second) {
          const LinePoint q = points_[size_t(n)];
          if (std::fabs(q.x - p.x) <= tolerance_ && std::fabs(q.y - p.y) <= tolerance_) return n;
        }
      }
    const int n = int(points_.size());
    points_.push_back(p);
    cells_[key(cx, cy)].push_back(n);
    return n;
  }
  size_t count() const { return points_.size(); }

 private:
  int64_t cell(double v) const {
    const double c = std::floor(v / tolerance_);
    return c < -1e15 ? int64_t(-1e15) : c > 1e15 ? int64_t(1e15) : int64_t(c);
  }
  static uint64_t key(int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); }

  double tolerance_;
  std::vector<LinePoint> points_;
  std::unordered_map<uint64_t, std::vector<int>> cells_;
};

struct Edge {
  int from, to;  // nodes
  LinePoint a, b;
  size_t source;  // the segment's place in the figure's order
};

// Joins one level's segments (given by index, in order).
// Each line comes with its first segment's place, the lowest of its segments.
void joinLevel(std::span<const LevelSegment> segments, const std::vector<size_t>& indices, double tolerance,
               std::vector<std::pair<size_t, LevelLine>>& out) {
  EndNodes nodes(tolerance);
  std::vector<Edge> edges;
  edges.reserve(indices.size());
  for (size_t k : indices) {
    const LevelSegment& s = segments[k];
    if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) || !std::isfinite(s.b.y)) continue;
    const int from = nodes.node(s.a), to = nodes.node(s.b);
    if (from != to) edges.push_back({from, to, s.a, s.b, k});
  }
  // The edges at each node, in order.
  std::vector<std::vector<int>> at(nodes.count());
  for (size_t e = 0; e < edges.size(); ++e) {
    at[size_t(edges[e].from)].push_back(int(e));
    at[size_t(edges[e].to)].push_back(int(e));
  }
  std::vector<bool> taken(edges.size(), false);
  // The next edge not yet taken at a node, and the node at its far end.
  auto next = [&](int node, LinePoint& far) -> int {
    for (int e : at[size_t(node)]) {
      if (taken[size_t(e)]) continue;
      taken[size_t(e)] = true;
      const Edge& edge = edges[size_t(e)];
      far = edge.from == node ? edge.b : edge.a;
      return edge.from == node ? edge.to : edge.from;
    }
    return -1;
  };
  for (size_t e = 0; e < edges.size(); ++e) {
    if (taken[e]) continue;
    taken[e] = true;
    const Edge& first = edges[e];
    std::vector<LinePoint> forward{first.a, first.b};
    int end = first.to;
    LinePoint far{};
    for (int n = next(end, far); n >= 0; n = next(end, far)) {
      forward.push_back(far);
      end = n;
    }
    bool closed = end == first.from;
    std::vector<LinePoint> backward;
    int start = first.from;
    if (!closed) {
      for (int n = next(start, far); n >= 0; n = next(start, far)) {
        backward.push_back(far);
        start = n;
      }
      closed = start == end;
    }
    LevelLine line{segments[indices.front()].level, {}, closed};
    line.points.assign(backward.rbegin(), backward.rend());
    line.points.insert(line.points.end(), forward.begin(), forward.end());
    // A closed line ends on the very point it starts at.
    if (closed) line.points.back() = line.points.front();
    out.emplace_back(first.source, std::move(line));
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
  // Lines in the order of their first segment.
  std::vector<std::pair<size_t, LevelLine>> ordered;
  for (const std::vector<size_t>& indices : byLevel) {
    joinLevel(segments, indices, tolerance, ordered);
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
