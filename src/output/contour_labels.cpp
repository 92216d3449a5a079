#include "output/contour_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>

namespace kolven {

namespace {

// Boxes and segments closer than this (points) are taken as touching, not overlapping.
constexpr double kTouch = 1e-6;
// A label stands where the chord under it is at least this part of the arc:
// the line bends gently there.
constexpr double kLeastStraightness = 0.85;
// A line carries a label once it is this many label widths long.
constexpr double kLeastLengthInWidths = 3;
// Places tried along a line, a quarter of a label width apart, at most this many.
constexpr int kMostTries = 96;

struct Axes {
  double ux, uy;  // along the text
  double vx, vy;  // across it
};

Axes axesOf(const LabelBox& box) { return {box.cosine, box.sine, -box.sine, box.cosine}; }

// A point in the box's own frame.
LinePoint local(LinePoint p, const LabelBox& box, const Axes& ax) {
  const double dx = p.x - box.centre.x, dy = p.y - box.centre.y;
  return {dx * ax.ux + dy * ax.uy, dx * ax.vx + dy * ax.vy};
}

// The part [t0, t1] of the segment a + t (b - a), 0 <= t <= 1, inside the
// box shrunk by kTouch; false when there is none.
bool clipToBox(LinePoint a, LinePoint b, const LabelBox& box, double& t0, double& t1) {
  const Axes ax = axesOf(box);
  const LinePoint p = local(a, box, ax), q = local(b, box, ax);
  const double hw = box.halfWidth - kTouch, hh = box.halfHeight - kTouch;
  t0 = 0;
  t1 = 1;
  const double d[2] = {q.x - p.x, q.y - p.y};
  const double start[2] = {p.x, p.y};
  const double half[2] = {hw, hh};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (std::fabs(start[k]) >= half[k]) return false;
      continue;
    }
    double ta = (-half[k] - start[k]) / d[k], tb = (half[k] - start[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 >= t1) return false;
  }
  return true;
}

double distance(LinePoint a, LinePoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A line with its arc length at each point, kept in a store of all lines'.
struct Arc {
  const LineToLabel* line;
  std::span<const double> at;  // at[k]: arc length to point k
  double length() const { return at.back(); }

  // Appends the line's arc lengths to store, which must have room for them
  // (one for a line of no points: its length, 0).
  Arc(const LineToLabel& l, std::vector<double>& store) : line(&l) {
    const size_t first = store.size();
    store.push_back(0);
    for (size_t k = 1; k < l.points.size(); ++k) store.push_back(store.back() + distance(l.points[k - 1], l.points[k]));
    at = std::span<const double>(store.data() + first, store.size() - first);
  }
  // s taken round a closed line; clamped on an open one.
  double wrap(double s) const {
    const double len = length();
    if (!line->closed) return std::clamp(s, 0.0, len);
    s = std::fmod(s, len);
    return s < 0 ? s + len : s;
  }
  // The segment holding arc length s (wrapped), and the point there.
  size_t segmentAt(double s) const {
    const auto it = std::upper_bound(at.begin(), at.end(), s);
    const size_t k = size_t(std::max<ptrdiff_t>(1, it - at.begin()));
    return std::min(k, at.size() - 1) - 1;
  }
  LinePoint point(double s) const {
    s = wrap(s);
    const size_t k = segmentAt(s);
    const double span = at[k + 1] - at[k];
    const double f = span > 0 ? (s - at[k]) / span : 0;
    const LinePoint a = line->points[k], b = line->points[k + 1];
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
  }
};

// The segments that might cross a box, found through a grid of square cells
// over the area labels stand in: each cell lists the segments that reach it,
// in the order they were added, all in one array.
class SegmentIndex {
 public:
  // The segments are pieces of these lines and obstacles, found there by place.
  SegmentIndex(double cell, const LabelSettings& area, std::span<const LineToLabel> lines,
               std::span<const PageSegment> obstacles)
      : lines_(lines),
        obstacles_(obstacles),
        cell_(cell),
        lowX_(cellOf(area.left)),
        lowY_(cellOf(area.top)),
        highX_(std::max(lowX_, cellOf(area.right))),
        highY_(std::max(lowY_, cellOf(area.bottom))) {}

  // Segments are added first, then the index is built once, before any look-up.
  void reserve(size_t segments) { segments_.reserve(segments); }
  // Piece k of line n (from its point k to k + 1), or obstacle k for n = -1.
  void add(int n, int k) { segments_.push_back({n, k}); }
  void build() {
    const size_t columns = size_t(highX_ - lowX_ + 1);
    first_.assign(columns * size_t(highY_ - lowY_ + 1) + 1, 0);
    for (const Entry& e : segments_) forCellsOf(e, [&](size_t c) { ++first_[c + 1]; });
    for (size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
    ids_.resize(first_.back());
    std::vector<uint32_t> fill(first_.begin(), first_.end() - 1);
    for (size_t id = 0; id < segments_.size(); ++id)
      forCellsOf(segments_[id], [&](size_t c) { ids_[fill[c]++] = uint32_t(id); });
    seen_.assign(segments_.size(), 0);
  }

  // Whether a segment of another owner than own crosses the box, or
  // ownCrosses(piece) says that the own one's piece does.
  template <class OwnCrosses>
  bool crossed(const LabelBox& box, int own, OwnCrosses&& ownCrosses) {
    ++stamp_;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const LinePoint& c : box.corners()) {
      x0 = std::min(x0, c.x);
      y0 = std::min(y0, c.y);
      x1 = std::max(x1, c.x);
      y1 = std::max(y1, c.y);
    }
    bool hit = false;
    forCells(x0, y0, x1, y1, [&](size_t cell) {
      if (hit) return;
      for (uint32_t k = first_[cell]; k < first_[cell + 1]; ++k) {
        const uint32_t id = ids_[k];
        if (seen_[id] == stamp_) continue;
        seen_[id] = stamp_;
        const Entry& e = segments_[id];
        const auto [a, b] = ends(e);
        // Most segments near a box lie beside it.
        if (std::max(a.x, b.x) <= x0 || std::min(a.x, b.x) >= x1 || std::max(a.y, b.y) <= y0 ||
            std::min(a.y, b.y) >= y1)
          continue;
        if (e.owner == own ? ownCrosses(e.piece) : segmentCrossesBox(a, b, box)) {
          hit = true;
          return;
        }
      }
    });
    return hit;
  }

 private:
  struct Entry {
    int owner, piece;  // the line it is a piece of (-1: other ink), and which
  };
  std::pair<LinePoint, LinePoint> ends(const Entry& e) const {
    if (e.owner < 0) return {obstacles_[size_t(e.piece)].a, obstacles_[size_t(e.piece)].b};
    const std::vector<LinePoint>& p = lines_[size_t(e.owner)].points;
    return {p[size_t(e.piece)], p[size_t(e.piece) + 1]};
  }
  template <class F>
  void forCellsOf(const Entry& e, F&& f) {
    const auto [a, b] = ends(e);
    forCells(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), f);
  }
  // f(cell) for the cells of the area the rectangle reaches.
  template <class F>
  void forCells(double x0, double y0, double x1, double y1, F&& f) {
    if (!(x0 <= x1 && y0 <= y1)) return;  // NaN too
    const int64_t cx0 = std::max(cellOf(x0), lowX_), cx1 = std::min(cellOf(x1), highX_);
    const int64_t cy0 = std::max(cellOf(y0), lowY_), cy1 = std::min(cellOf(y1), highY_);
    const size_t columns = size_t(highX_ - lowX_ + 1);
    for (int64_t cy = cy0; cy <= cy1; ++cy)
      for (int64_t cx = cx0; cx <= cx1; ++cx) f(size_t(cy - lowY_) * columns + size_t(cx - lowX_));
  }
  int64_t cellOf(double v) const {
    const double c = std::floor(v / cell_);
    return c < -1e15 ? int64_t(-1e15) : c > 1e15 ? int64_t(1e15) : int64_t(c);
  }

  std::span<const LineToLabel> lines_;
  std::span<const PageSegment> obstacles_;
  double cell_;
  int64_t lowX_, lowY_, highX_, highY_;
  std::vector<Entry> segments_;
  std::vector<uint32_t> first_, ids_;  // cell c's segments: ids_[first_[c]] to ids_[first_[c + 1]]
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

// An arc interval [from, to] of a line cut out under a label (to may pass
// the end of a closed line: it then goes on from its start).
struct Gap {
  double from, to;
};

// One try: a label centred at arc length s on the line.
struct Try {
  LabelBox box;
  Gap gap{};
  double straightness = 0;
};

// Walks from arc length s (inside the box) along the line in direction dir
// (+1 or -1) to where it leaves the box, as an arc length not taken round;
// false when the line ends inside the box or goes round it whole.
bool exitFrom(const Arc& arc, double s, int dir, const LabelBox& box, double& exit) {
  const double len = arc.length();
  const bool closed = arc.line->closed;
  double u = s;
  for (size_t steps = 0; steps <= 2 * arc.at.size() && std::fabs(u - s) <= len; ++steps) {
    double w = arc.wrap(u);
    size_t k;    // the segment walked along
    double end;  // where it ends in the walk's direction
    if (dir > 0) {
      if (w >= len) {
        if (!closed) return false;
        w = 0;
      }
      k = arc.segmentAt(w);
      end = arc.at[k + 1];
    } else {
      if (w <= 0) {
        if (!closed) return false;
        w = len;
      }
      const auto first = std::lower_bound(arc.at.begin(), arc.at.end(), w);
      k = size_t(std::max<ptrdiff_t>(1, first - arc.at.begin())) - 1;
      end = arc.at[k];
    }
    const double span = std::fabs(end - w);
    if (span > 0) {
      const LinePoint a = arc.point(w), b = arc.line->points[dir > 0 ? k + 1 : k];
      double t0, t1;
      if (!clipToBox(a, b, box, t0, t1) || t0 > 0) {
        exit = u;
        return true;
      }
      if (t1 < 1) {
        exit = u + dir * t1 * span;
        return true;
      }
    }
    u += dir * span;
  }
  return false;
}

// Whether the part of piece k of the line (from point k to k + 1) outside
// the gap crosses the box.
bool keptPartCrosses(const Arc& arc, size_t k, const Gap& gap, const LabelBox& box) {
  const double from = arc.at[k], to = arc.at[k + 1];
  if (!(to > from)) return false;
  // The gap as at most two intervals within [0, length].
  const double len = arc.length();
  const std::pair<double, double> cut[2] = {{gap.from, std::min(gap.to, len)},
                                            {0, arc.line->closed && gap.to > len ? gap.to - len : -1}};
  // What is left of [from, to] once both are cut out: at most three stretches.
  std::pair<double, double> left[3] = {{from, to}, {0, -1}, {0, -1}};
  int count = 1;
  for (const auto& [c0, c1] : cut) {
    if (!(c1 > c0)) continue;
    const int before = count;
    for (int i = 0; i < before; ++i) {
      auto& [l0, l1] = left[i];
      if (c1 <= l0 || c0 >= l1) continue;
      if (c0 > l0 && c1 < l1) {
        left[count++] = {c1, l1};
        l1 = c0;
      } else if (c0 <= l0) {
        l0 = std::min(c1, l1);
      } else {
        l1 = c0;
      }
    }
  }
  const LinePoint a = arc.line->points[k], b = arc.line->points[k + 1];
  auto at = [&](double s) {
    const double f = (s - from) / (to - from);
    return LinePoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
  };
  for (int i = 0; i < count; ++i)
    if (left[i].second > left[i].first && segmentCrossesBox(at(left[i].first), at(left[i].second), box)) return true;
  return false;
}

bool insideArea(const LabelBox& box, const LabelSettings& set) {
  for (const LinePoint& c : box.corners())
    if (c.x < set.left || c.x > set.right || c.y < set.top || c.y > set.bottom) return false;
  return true;
}

}  // namespace

LabelBox LabelBox::turned(LinePoint centre, double angle, double halfWidth, double halfHeight) {
  return {centre, angle, halfWidth, halfHeight, std::cos(angle), std::sin(angle)};
}

std::array<LinePoint, 4> LabelBox::corners() const {
  const Axes ax = axesOf(*this);
  std::array<LinePoint, 4> out;
  size_t k = 0;
  for (auto [su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    out[k++] = {centre.x + su * halfWidth * ax.ux + sv * halfHeight * ax.vx,
                centre.y + su * halfWidth * ax.uy + sv * halfHeight * ax.vy};
  return out;
}

bool segmentCrossesBox(LinePoint a, LinePoint b, const LabelBox& box) {
  double t0, t1;
  return clipToBox(a, b, box, t0, t1);
}

bool boxesOverlap(const LabelBox& a, const LabelBox& b) {
  // Separating axes: the two boxes' own.
  for (const LabelBox* frame : {&a, &b}) {
    const Axes ax = axesOf(*frame);
    for (int k = 0; k < 2; ++k) {
      const double nx = k == 0 ? ax.ux : ax.vx, ny = k == 0 ? ax.uy : ax.vy;
      auto project = [&](const LabelBox& box, double& lo, double& hi) {
        lo = INFINITY;
        hi = -INFINITY;
        for (const LinePoint& c : box.corners()) {
          const double d = c.x * nx + c.y * ny;
          lo = std::min(lo, d);
          hi = std::max(hi, d);
        }
      };
      double alo, ahi, blo, bhi;
      project(a, alo, ahi);
      project(b, blo, bhi);
      if (ahi <= blo + kTouch || bhi <= alo + kTouch) return false;
    }
  }
  return true;
}

LabelledLines placeLabels(std::span<const LineToLabel> lines, std::span<const PageSegment> obstacles,
                          const LabelSettings& set) {
  LabelledLines result;
  result.parts.resize(lines.size());
  // Cells of two text heights, or coarser where the area would take too many.
  const double areaSide = std::max(set.right - set.left, set.bottom - set.top);
  SegmentIndex index(std::max({2 * set.textHeight, 1.0, std::isfinite(areaSide) ? areaSide / 2048 : 0.0}), set, lines,
                     obstacles);
  std::vector<Arc> arcs;
  arcs.reserve(lines.size());
  std::vector<double> arcLengths;
  size_t points = 0;
  for (const LineToLabel& line : lines) points += std::max<size_t>(1, line.points.size());
  arcLengths.reserve(points);
  index.reserve(obstacles.size() + points);
  for (size_t k = 0; k < obstacles.size(); ++k) index.add(-1, int(k));
  for (size_t n = 0; n < lines.size(); ++n) {
    arcs.emplace_back(lines[n], arcLengths);
    const std::vector<LinePoint>& p = lines[n].points;
    for (size_t k = 1; k < p.size(); ++k) index.add(int(n), int(k - 1));
  }
  index.build();
  std::vector<std::vector<Gap>> gaps(lines.size());

  auto widthOf = [&](size_t n, double size) { return lines[n].textWidth * size + 2 * set.margin; };
  // The label of the size tried at arc length s of line n; false where it cannot stand.
  auto attempt = [&](size_t n, double s, double size, Try& out) {
    const Arc& arc = arcs[n];
    const double width = widthOf(n, size), halfHeight = set.textHeight * size / 2 + set.margin;
    const double len = arc.length();
    if (!arc.line->closed && (s - width / 2 < 0 || s + width / 2 > len)) return false;
    const LinePoint a = arc.point(s - width / 2), b = arc.point(s + width / 2);
    const double chord = distance(a, b);
    if (chord < kLeastStraightness * width) return false;
    double angle = std::atan2(b.y - a.y, b.x - a.x);
    // Upright; an upright line reads from the bottom up, as an axis title does.
    if (angle >= M_PI / 2) angle -= M_PI;
    if (angle < -M_PI / 2) angle += M_PI;
    const LinePoint on = arc.point(s);
    out.box = LabelBox::turned({(a.x + b.x + 2 * on.x) / 4, (a.y + b.y + 2 * on.y) / 4}, angle, width / 2, halfHeight);
    out.straightness = chord / width;
    if (!insideArea(out.box, set)) return false;
    double from, to;
    if (!exitFrom(arc, s, -1, out.box, from) || !exitFrom(arc, s, +1, out.box, to)) return false;
    if (to - from >= len) return false;
    out.gap = {from, to};
    if (arc.line->closed) {
      const double shift = from - arc.wrap(from);
      out.gap = {from - shift, to - shift};
    }
    // Boxes further apart than their half diagonals cannot meet.
    const double reach = std::hypot(out.box.halfWidth, out.box.halfHeight);
    for (const PlacedLabel& placed : result.labels) {
      const double apart = reach + std::hypot(placed.box.halfWidth, placed.box.halfHeight);
      if (std::fabs(placed.box.centre.x - out.box.centre.x) >= apart ||
          std::fabs(placed.box.centre.y - out.box.centre.y) >= apart)
        continue;
      if (boxesOverlap(placed.box, out.box)) return false;
    }
    // The line's own pieces count outside the gap; they leave it on the box's
    // edge, so a hair inside it is no crossing.
    LabelBox inner = out.box;
    inner.halfWidth -= 1e-4;
    inner.halfHeight -= 1e-4;
    return !index.crossed(out.box, int(n), [&](int k) { return keptPartCrosses(arc, size_t(k), out.gap, inner); });
  };
  // The straightest label of the size that stands within [from, to] of line n.
  auto best = [&](size_t n, double from, double to, double size, Try& out) {
    const int tries = std::clamp(int((to - from) / (widthOf(n, size) / 4)), 1, kMostTries);
    bool found = false;
    for (int t = 0; t < tries; ++t) {
      Try candidate;
      if (!attempt(n, from + (to - from) * (t + 0.5) / tries, size, candidate)) continue;
      if (!found || candidate.straightness > out.straightness + 1e-9) out = candidate;
      found = true;
    }
    return found;
  };
  auto place = [&](size_t n, const Try& t, double size) {
    result.labels.push_back({n, t.box, size});
    gaps[n].push_back(t.gap);
  };

  // Closed lines first, the shorter first, then the open ones, the longer first.
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (lines[a].closed != lines[b].closed) return lines[a].closed;
    return lines[a].closed ? arcs[a].length() < arcs[b].length() : arcs[a].length() > arcs[b].length();
  });
  std::vector<double> firstAt(lines.size(), -1);
  for (double size : {1.0, set.smaller}) {
    for (size_t n : order) {
      const double width = widthOf(n, size);
      const double len = arcs[n].length();
      // (A line with a point beyond the page's numbers has no finite length.)
      if (firstAt[n] >= 0 || lines[n].points.size() < 2 || !(len >= kLeastLengthInWidths * width) ||
          !std::isfinite(len))
        continue;
      // A long line's first label within its first spacing, a shorter one's
      // anywhere; with the smaller size, anywhere.
      const double reach = size != 1         ? len
                           : lines[n].closed ? std::min(len, set.spacing)
                                             : std::min(len, set.spacing + width);
      Try t;
      if (best(n, 0, reach, size, t)) {
        place(n, t, size);
        firstAt[n] = (t.gap.from + t.gap.to) / 2;
      }
    }
    if (!(set.smaller > 0 && set.smaller < 1)) break;
  }
  // More labels on the long lines, one in each further spacing.
  for (size_t n : order) {
    if (firstAt[n] < 0) continue;
    const double width = widthOf(n, 1);
    const double len = arcs[n].length();
    const double end = lines[n].closed ? firstAt[n] + len - set.spacing / 2 : len;
    for (double target = firstAt[n] + set.spacing; target + width / 2 <= end; target += set.spacing) {
      Try t;
      if (best(n, target - set.spacing / 4, std::min(target + set.spacing / 4, end), 1, t)) place(n, t, 1);
    }
  }

  // Each line cut at its gaps.
  for (size_t n = 0; n < lines.size(); ++n) {
    const Arc& arc = arcs[n];
    const std::vector<LinePoint>& p = lines[n].points;
    if (p.size() < 2) continue;
    std::vector<Gap> g = gaps[n];
    std::sort(g.begin(), g.end(), [](const Gap& a, const Gap& b) { return a.from < b.from; });
    // The kept stretches in arc length.
    std::vector<std::pair<double, double>> kept;
    const double len = arc.length();
    if (g.empty()) {
      kept.push_back({0, len});
    } else if (lines[n].closed) {
      for (size_t k = 0; k < g.size(); ++k) {
        const double to = k + 1 < g.size() ? g[k + 1].from : g[0].from + len;
        kept.push_back({g[k].to, to});
      }
    } else {
      double at = 0;
      for (const Gap& gap : g) {
        kept.push_back({at, gap.from});
        at = gap.to;
      }
      kept.push_back({at, len});
    }
    for (auto [from, to] : kept) {
      if (!(to > from)) continue;
      std::vector<LinePoint> part{arc.point(from)};
      // The points strictly inside the stretch, taken round a closed line.
      const size_t count = p.size();
      for (size_t lap = 0; lap < 2; ++lap) {
        const double base = double(lap) * len;
        for (size_t k = 0; k < count; ++k) {
          const double s = arc.at[k] + base;
          if (s > from && s < to && !(lines[n].closed && k == count - 1)) part.push_back(p[k]);
        }
        if (!lines[n].closed) break;
      }
      part.push_back(arc.point(to));
      result.parts[n].push_back(std::move(part));
    }
  }
  return result;
}

}  // namespace kolven
