#include "geometry/horizon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "core/ordered_work.h"
#include "geometry/visibility.h"

namespace kolven {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Pieces and gaps shorter than this fraction of a segment are dropped: they
// come from rounding where a segment just touches the tolerance.
constexpr double kShortest = 1e-7;
// The sweep is cut across the tracks into bands of about this many cells,
// each swept on its own; the cut depends on the grid and the view alone, so
// the pieces are the same for any number of workers.
constexpr double kCellsPerBand = 24;
constexpr int kMostBands = 256;

// Lists the sweep fills through a pointer into room made beforehand: resize
// leaves the room unfilled, where std::allocator would zero it.
template <class T>
struct Unfilled : std::allocator<T> {
  Unfilled() = default;
  template <class U>
  Unfilled(const Unfilled<U>&) {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using RoomList = std::vector<T, Unfilled<T>>;

// A stretch of one of the envelopes: W straight over [u0, u1], u0 < u1, w0
// at u0 rising by slope; from tells which stretch of the envelope before the
// merge it came from, or -1 - the number of the segment, so that the
// stretches of one are joined again after a merge.
struct Stretch {
  double u0, u1, w0, slope;
  long from;
};

using Stretches = RoomList<Stretch>;

double valueAt(const Stretch& s, double u) { return s.w0 + s.slope * (u - s.u0); }

// The envelopes at u: the highest of up and the lowest of low there (-inf and
// inf where neither is defined), leaving out the stretches skip names. iu and
// il walk up and low as u rises from one call to the next.
template <class Skip>
std::pair<double, double> envelopesAt(const Stretches& up, const Stretches& low, double u, size_t& iu, size_t& il,
                                      Skip skip) {
  while (iu < up.size() && up[iu].u1 < u) ++iu;
  while (il < low.size() && low[il].u1 < u) ++il;
  double high = -kInfinity, lowest = kInfinity;
  for (size_t m = iu; m < up.size() && up[m].u0 <= u; ++m)
    if (!skip(up[m])) high = std::max(high, valueAt(up[m], u));
  for (size_t m = il; m < low.size() && low[m].u0 <= u; ++m)
    if (!skip(low[m])) lowest = std::min(lowest, valueAt(low[m], u));
  return {high, lowest};
}

// A segment of the sweep as a function of u, clipped to the band: its W from
// (u0, w0) to (u1, w1), and where its ends a and b lie in u (uA, uB) to turn
// u into the fraction of the way from a to b. Owned: the band reports it.
struct Edge {
  double u0, u1, w0, slope;
  double uA, uB;
  size_t segment;
  bool owned;
};

// A segment along a track (an axis-parallel view's cross segments): all of
// it at one u, W from wA at a to wB at b.
struct Flat {
  double u, wA, wB;
  size_t segment;
  bool owned;
};

// An envelope the merge makes, written into room made for the most it can
// hold.
struct StretchWriter {
  Stretch *begin, *end;
};

// Inlined into the walk, where they run for every stretch of every line.
[[gnu::always_inline]] inline void append(StretchWriter& out, double a, double b, double wa, double slope, long from) {
  if (!(b > a)) return;
  if (out.end != out.begin && out.end[-1].from == from && out.end[-1].u1 == a) {
    out.end[-1].u1 = b;
    return;
  }
  *out.end++ = {a, b, wa, slope, from};
}

// The higher (upper) or lower of two straight stretches over [a, b]: e from
// ea at a rising by eSlope, f the same.
[[gnu::always_inline]] inline void appendBetter(StretchWriter& out, double a, double b, double ea, double eb,
                                                double eSlope, long eFrom, double fa, double fb, double fSlope,
                                                long fFrom, bool upper) {
  double da = ea - fa, db = eb - fb;  // positive where e is the better
  if (!upper) da = -da, db = -db;
  if (da >= 0 && db >= 0) return append(out, a, b, ea, eSlope, eFrom);
  if (da <= 0 && db <= 0) return append(out, a, b, fa, fSlope, fFrom);
  const double x = a + (b - a) * (da / (da - db));
  if (!(x > a && x < b)) {
    if (da + db >= 0) return append(out, a, b, ea, eSlope, eFrom);
    return append(out, a, b, fa, fSlope, fFrom);
  }
  const double wx = ea + eSlope * (x - a);
  if (da > 0) {
    append(out, a, x, ea, eSlope, eFrom);
    append(out, x, b, wx, fSlope, fFrom);
  } else {
    append(out, a, x, fa, fSlope, fFrom);
    append(out, x, b, wx, eSlope, eFrom);
  }
}

// Where on [a, b] a straight g from ga to gb is at least 0.
[[gnu::always_inline]] inline bool notBelowZero(double a, double b, double ga, double gb, double& from, double& to) {
  if (ga >= 0 && gb >= 0) {
    from = a, to = b;
    return true;
  }
  if (ga < 0 && gb < 0) return false;
  const double x = a + (b - a) * (ga / (ga - gb));
  if (ga >= 0)
    from = a, to = x;
  else
    from = x, to = b;
  return true;
}

// The grid as the sweep walks it: lines (rows or columns) taken from the one
// nearest the viewer, each a function of u along it, and between two lines
// the cross segments joining them.
struct Frame {
  const SurfaceGrid* grid;
  SegmentNumbering numbering;
  float heightFactor;
  bool holes;
  float holeHeight;
  double p, q, r, perNorm, tolerance;
  bool rows;  // the lines are the rows (cross segments along the columns)
  int lines, along;
  int firstLine, lineStep;
  double alongWidth, crossWidth;  // the width in u of a line's segment and of a cross segment
  double uLow, uHigh;
  double corners[4];
  bool segments = true, points = false;
  double margin = 0, cornerReach = 0;  // for the points: see pointMargin

  explicit Frame(const SurfaceGrid& g) : grid(&g), numbering(g) {}

  int i(int line, int k) const { return rows ? k : line; }
  int j(int line, int k) const { return rows ? line : k; }
  double u(int line, int k) const { return q * grid->gridX[size_t(i(line, k))] - p * grid->gridY[size_t(j(line, k))]; }
  const float* height(int line, int k) const { return &grid->z(i(line, k), j(line, k)); }
  double scaled(int ii, int jj) const {
    const float z = grid->z(ii, jj);
    return holes && std::isnan(z) ? holeHeight : scaleHeight(z, heightFactor);
  }
  double w(int line, int k) const {
    const int ii = i(line, k), jj = j(line, k);
    return scaled(ii, jj) - r * (p * grid->gridX[size_t(ii)] + q * grid->gridY[size_t(jj)]) * perNorm;
  }
  // Points the sweep leaves to the ray test: tracks through a corner, and in
  // a view along an axis the outer lines along it.
  bool unsure(int line, int k, double u) const {
    for (double corner : corners)
      if (std::fabs(u - corner) <= cornerReach) return true;
    const int ii = i(line, k), jj = j(line, k);
    return (p == 0 && (ii == 1 || ii == grid->pointsX)) || (q == 0 && (jj == 1 || jj == grid->pointsY));
  }
  // The segment along line from k to k + 1, and the cross one at k from the
  // line below to the one above it.
  size_t lineSegment(int line, int k) const { return rows ? numbering.row(k, line) : numbering.column(line, k); }
  size_t crossSegment(int lowLine, int k) const {
    return rows ? numbering.column(k, lowLine) : numbering.row(lowLine, k);
  }
};

}  // namespace

struct SeenSegments::Band {
  Stretches up, low, nextUp, nextLow;
  // Where an envelope is defined, whether without a gap, and its extremes;
  // the same for the edges.
  struct Reach {
    double from = kInfinity, to = -kInfinity, least = kInfinity, most = -kInfinity;
    bool whole = true;
  };
  Reach upReach, lowReach, edgeReach;
  bool upKnown = true, lowKnown = true;  // whether upReach and lowReach are those of up and low
  // u and W of the points of a line the band reaches (k from first to last):
  // the line being swept, and the one before it.
  struct LinePoints {
    int line = 0, first = 1, last = 0;
    RoomList<double> u, w;
    double uAt(int k) const { return u[size_t(k - first)]; }
    double wAt(int k) const { return w[size_t(k - first)]; }
  };
  LinePoints now, before;
  RoomList<Edge> edges;
  std::vector<Flat> flats;
  std::vector<double> hidden;  // u from, to of the edge being walked
  std::vector<double> fractions;
  struct Found {
    size_t segment;
    Partial partial;
  };
  std::vector<Found> partials;
  std::vector<double> ends;
  double lo = 0, hi = 0, reach = 0;  // owns the segments starting in [lo, hi); envelopes up to reach
  bool judging = true;               // the segments, or the envelopes alone

  void sweep(const Frame& f, SeenSegments& seen);
  void takePoints(const Frame& f, int line);
  template <class Add>
  void addEdges(int first, int last, Add add);
  void addLine(const Frame& f);
  void addCross(const Frame& f);
  void walk(const Frame& f, SeenSegments& seen);
  template <bool kKeepUp, bool kKeepLow>
  void merge(const Frame& f, SeenSegments& seen);
  void judgeFlats(const Frame& f, SeenSegments& seen);
  void judgePoints(const Frame& f, int line, int aheadLine, SeenSegments& seen);
  // Records a segment from its hidden stretches (fractions, in order). Most
  // segments have none, and are seen whole at once.
  void settle(SeenSegments& seen, size_t segment, const double* hiddenFractions, size_t count) {
    if (count == 0)
      seen.codes[segment] = kWhole;
    else
      settleInPart(seen, segment, hiddenFractions, count);
  }
  void settleInPart(SeenSegments& seen, size_t segment, const double* hiddenFractions, size_t count);
};

SeenSegments::SeenSegments() = default;
SeenSegments::~SeenSegments() = default;

namespace {

// The indices k whose stretch [k, k + 1] (or point k) may reach [lo, reach],
// with one to spare on each side: u at k is u1 + (k - 1) * du.
std::pair<int, int> indexRange(double u1, double du, int count, double lo, double reach) {
  if (du == 0) return {1, count};
  double a = (lo - u1) / du + 1, b = (reach - u1) / du + 1;
  if (a > b) std::swap(a, b);
  const double first = std::max(1.0, std::floor(a) - 1), last = std::min(double(count), std::ceil(b) + 1);
  if (first > last) return {1, 0};
  return {int(first), int(last)};
}

}  // namespace

namespace {

// Adds segments to a band's edges, clipped to what the band keeps, and keeps
// their reach. The band's bounds are copied in: the edges' stores could
// otherwise alias them, to be loaded again for every edge.
struct EdgeAdder {
  double lo, hi, reach;
  bool judging;
  Edge* at;
  SeenSegments::Band::Reach r;

  // A segment from a (at uA, W wA) to b.
  [[gnu::always_inline]] void add(double uA, double uB, double wA, double wB, size_t segment) {
    const bool rising = uB > uA;
    double u0 = rising ? uA : uB, u1 = rising ? uB : uA, w0 = rising ? wA : wB;
    if (u1 <= lo || u0 >= reach) return;
    const double slope = ((rising ? wB : wA) - w0) / (u1 - u0);
    const bool owned = judging && u0 >= lo && u0 < hi;
    if (u0 < lo) {
      w0 += slope * (lo - u0);
      u0 = lo;
    }
    u1 = std::min(u1, reach);
    if (!(u1 > u0)) return;
    *at++ = {u0, u1, w0, slope, uA, uB, segment, owned};
    const double w1 = w0 + slope * (u1 - u0);
    if (u0 > r.to) r.whole = r.to == -kInfinity;
    r.from = std::min(r.from, u0), r.to = std::max(r.to, u1);
    r.least = std::min({r.least, w0, w1}), r.most = std::max({r.most, w0, w1});
  }
};

}  // namespace

// Fills edges with the segments add(adder, k) adds for k from first to last,
// at most one each.
template <class Add>
void SeenSegments::Band::addEdges(int first, int last, Add add) {
  edges.resize(size_t(std::abs(last - first)) + 1);
  EdgeAdder adder{lo, hi, reach, judging, edges.data(), {}};
  for (int k = first, step = last >= first ? 1 : -1;; k += step) {
    add(adder, k);
    if (k == last) break;
  }
  edges.resize(size_t(adder.at - edges.data()));
  edgeReach = adder.r;
}

void SeenSegments::Band::takePoints(const Frame& f, int line) {
  std::swap(now, before);
  now.line = line;
  const double du = f.along >= 2 ? f.u(line, 2) - f.u(line, 1) : 0;
  // Wide enough for the cross segments that reach the band from either end.
  std::tie(now.first, now.last) = indexRange(f.u(line, 1), du, f.along, lo - f.crossWidth, reach + f.crossWidth);
  const size_t count = size_t(std::max(now.last - now.first + 1, 0));
  now.u.resize(count);
  now.w.resize(count);
  // Through pointers and from a copy of the frame, which the stores cannot
  // alias: the frame's fields stay in registers.
  const Frame local = f;
  double *u = now.u.data(), *w = now.w.data();
  for (int k = now.first; k <= now.last; ++k) *u++ = local.u(line, k), *w++ = local.w(line, k);
  // The band reads a few heights of each line, a line apart in memory, where
  // the hardware sees no stream to fetch ahead: the next line's are asked for
  // now, to be in the cache when the band comes to it after this line's work.
  const int next = line + f.lineStep;
  if (next >= 1 && next <= f.lines)
    for (int k = now.first; k <= now.last; ++k) __builtin_prefetch(f.height(next, k));
}

void SeenSegments::Band::addLine(const Frame& f) {
  edges.clear();
  edgeReach = {};
  if (now.last - now.first < 1) return;
  const int line = now.line;
  auto one = [&](EdgeAdder& adder, int k) {
    adder.add(now.uAt(k), now.uAt(k + 1), now.wAt(k), now.wAt(k + 1), f.lineSegment(line, k));
  };
  if (now.uAt(now.first + 1) > now.uAt(now.first))
    addEdges(now.first, now.last - 1, one);
  else
    addEdges(now.last - 1, now.first, one);
}

void SeenSegments::Band::addCross(const Frame& f) {
  edges.clear();
  edgeReach = {};
  flats.clear();
  const bool nowLow = now.line < before.line;
  const LinePoints &low = nowLow ? now : before, &high = nowLow ? before : now;
  const int first = std::max(low.first, high.first), last = std::min(low.last, high.last);
  if (last < first) return;
  auto one = [&](EdgeAdder& adder, int k) {
    const double uA = low.uAt(k), uB = high.uAt(k), wA = low.wAt(k), wB = high.wAt(k);
    if (uA == uB) {
      if (judging && uA >= lo && uA < reach) flats.push_back({uA, wA, wB, f.crossSegment(low.line, k), uA < hi});
      return;
    }
    adder.add(uA, uB, wA, wB, f.crossSegment(low.line, k));
  };
  if (last <= first || low.uAt(first + 1) >= low.uAt(first))
    addEdges(first, last, one);
  else
    addEdges(last, first, one);
}

namespace {

// Where an envelope stands clear of the edges: defined without a gap over
// all of them and, for the higher one, T or more above every edge (for the
// lower one below); merging the edges leaves it as it is, and it is T away
// from every point of them.
bool standsClear(const SeenSegments::Band::Reach& envelope, const SeenSegments::Band::Reach& edges, double T,
                 bool higher) {
  if (!envelope.whole || envelope.from > edges.from || envelope.to < edges.to) return false;
  return higher ? envelope.least - T >= edges.most : envelope.most + T <= edges.least;
}

// The same for an envelope whose reach is known (known) or not: it is worked
// out only as far as telling needs, and kept once it is known in full. An
// envelope walked anew mostly fails at its first stretches; one that stands
// clear is kept, and its reach with it.
bool standsClear(const Stretches& envelope, SeenSegments::Band::Reach& reach, bool& known,
                 const SeenSegments::Band::Reach& edges, double T, bool higher) {
  if (known) return standsClear(reach, edges, T, higher);
  SeenSegments::Band::Reach r;
  if (!envelope.empty()) {
    if (envelope.front().u0 > edges.from || envelope.back().u1 < edges.to) return false;
    // Rounding keeps the order, so a running extreme past T of the edges
    // tells what the whole one would.
    double last = -kInfinity;
    for (const Stretch& s : envelope) {
      if (last != -kInfinity && s.u0 > last) return false;
      last = s.u1;
      const double w1 = s.w0 + s.slope * (s.u1 - s.u0);
      r.least = std::min({r.least, s.w0, w1}), r.most = std::max({r.most, s.w0, w1});
      if (higher ? !(r.least - T >= edges.most) : !(r.most + T <= edges.least)) return false;
    }
    r.from = envelope.front().u0, r.to = envelope.back().u1;
  }
  reach = r;
  known = true;
  return standsClear(reach, edges, T, higher);
}

}  // namespace

// Judges the segments in edges against the envelopes of what lies ahead and
// merges them in, in one pass over u.
void SeenSegments::Band::walk(const Frame& f, SeenSegments& seen) {
  nextUp.clear();
  nextLow.clear();
  const double T = f.tolerance;
  hidden.clear();
  if (edges.empty()) return;
  // An envelope that stands clear is not walked: it stays, and passes its
  // half of the hidden test everywhere. Seen from above the lower one mostly
  // does, from below the higher one: each case has a pass of its own.
  const bool keepUp = standsClear(up, upReach, upKnown, edgeReach, T, true),
             keepLow = standsClear(low, lowReach, lowKnown, edgeReach, T, false);
  if (keepUp && keepLow)
    merge<true, true>(f, seen);
  else if (keepUp)
    merge<true, false>(f, seen);
  else if (keepLow)
    merge<false, true>(f, seen);
  else
    merge<false, false>(f, seen);
  if (!keepUp) {
    std::swap(up, nextUp);
    upKnown = false;
  }
  if (!keepLow) {
    std::swap(low, nextLow);
    lowKnown = false;
  }
}

template <bool kKeepUp, bool kKeepLow>
void SeenSegments::Band::merge(const Frame& f, SeenSegments& seen) {
  const double T = f.tolerance;
  auto finishEdge = [&](const Edge& e) {
    if (!e.owned) return;
    const size_t n = hidden.size() / 2;
    if (n == 0) return settle(seen, e.segment, nullptr, 0);
    // The hidden stretches as fractions from a to b, in that order.
    const double span = e.uB - e.uA;
    fractions.clear();
    if (span > 0)
      for (size_t k = 0; k < n; ++k) {
        fractions.push_back((hidden[2 * k] - e.uA) / span);
        fractions.push_back((hidden[2 * k + 1] - e.uA) / span);
      }
    else
      for (size_t k = n; k-- > 0;) {
        fractions.push_back((hidden[2 * k + 1] - e.uA) / span);
        fractions.push_back((hidden[2 * k] - e.uA) / span);
      }
    settle(seen, e.segment, fractions.data(), n);
  };
  // Each list with a stretch past every u at its end; a cursor is on its
  // stretch between u0 and u1, and its next turn is where that changes. A
  // kept envelope is never on.
  // Every turn but the last ends a step, which adds at most two stretches.
  const size_t most = 4 * (up.size() + low.size() + edges.size()) + 2;
  if (!kKeepUp) nextUp.resize(most);
  if (!kKeepLow) nextLow.resize(most);
  StretchWriter toUp{nextUp.data(), nextUp.data()}, toLow{nextLow.data(), nextLow.data()};
  const Stretch past{kInfinity, kInfinity, 0, 0, 0};
  if (!kKeepUp) up.push_back(past);
  if (!kKeepLow) low.push_back(past);
  edges.push_back({kInfinity, kInfinity, 0, 0, 0, 0, 0, false});
  const Stretch *pu = up.data(), *pl = low.data();
  const Edge* pe = edges.data();
  bool onUp = false, onLow = false, onEdge = false;
  double turnUp = kKeepUp ? kInfinity : pu->u0, turnLow = kKeepLow ? kInfinity : pl->u0, turnEdge = pe->u0;
  double at = std::min(std::min(turnUp, turnLow), turnEdge);
  // An envelope's cursor moved on to at.
  auto advance = [&at](const Stretch*& s, bool& on, double& turn) __attribute__((always_inline)) {
    while (turn <= at) {
      if (on) ++s;
      on = !on;
      turn = on ? s->u1 : s->u0;
    }
  };
  auto hide = [&](double s, double e) __attribute__((always_inline)) {
    if (!(e > s)) return;
    if (!hidden.empty() && hidden.back() >= s)
      hidden.back() = std::max(hidden.back(), e);
    else
      hidden.push_back(s), hidden.push_back(e);
  };
  // A run of the walked envelope's stretches (x) under one edge, or between
  // two, over which the other envelope (o) does not turn, each the same to
  // the edge all along: clear of it by T (it stays, and passes its half of
  // the test), beaten by it (the edge takes its place, and it fails its
  // half), or with no edge there (it stays). The run is taken as the steps
  // over each of its stretches would take it, but for the other envelope and
  // the test, worked out over the run in one step. A view nearly along an
  // axis leaves hundreds of stretches, each a line's end, under one edge of
  // each line and between two of the next.
  auto takeRun = [&](const Stretch*& x, bool& onX, double& turnX, const Stretches& xs, StretchWriter& intoX,
                     const Stretch* o, bool onO, double turnO, const Stretches& os, StretchWriter& intoO, bool oKept,
                     bool upper) __attribute__((always_inline)) {
    const double limit = std::min(turnEdge, turnO);
    auto edgeAt = [&](double u) { return pe->w0 + pe->slope * (u - pe->u0); };
    // 1: clear of the edge by T; 2: beaten by it; 3: no edge there; 0:
    // neither, or past the limit.
    auto kind = [&](const Stretch* t) {
      if (t->u1 > limit) return 0;
      if (!onEdge) return 3;
      double da = valueAt(*t, t->u0) - edgeAt(t->u0), db = valueAt(*t, t->u1) - edgeAt(t->u1);
      if (!upper) da = -da, db = -db;
      if (da - T >= 0 && db - T >= 0) return 1;
      if (da <= 0 && db <= 0 && !(da >= 0 && db >= 0)) return 2;
      return 0;
    };
    const int k = kind(x);
    if (k == 0) return false;
    const Stretch* last = x;
    while (last[1].u0 == last->u1 && kind(last + 1) == k) ++last;
    if (last == x) return false;
    const double a = x->u0, b = last->u1;
    if (k != 2)
      for (const Stretch* t = x; t <= last; ++t)
        append(intoX, t->u0, t->u1, valueAt(*t, t->u0), t->slope, long(t - xs.data()));
    if (k == 3) {
      if (!oKept && onO) append(intoO, a, b, valueAt(*o, a), o->slope, long(o - os.data()));
    } else {
      const double ea = edgeAt(a), eb = edgeAt(b);
      const long edgeFrom = -long(pe->segment) - 1;
      if (k == 2) append(intoX, a, b, ea, pe->slope, edgeFrom);
      double oa = 0, ob = 0;
      if (onO) oa = valueAt(*o, a), ob = valueAt(*o, b);
      if (!oKept) {
        if (onO)
          appendBetter(intoO, a, b, oa, ob, o->slope, long(o - os.data()), ea, eb, pe->slope, edgeFrom, !upper);
        else
          append(intoO, a, b, ea, pe->slope, edgeFrom);
      }
      double s = a, e = b;
      if (k == 1 && pe->owned && (oKept || onO) &&
          (oKept || (upper ? notBelowZero(a, b, ea - oa - T, eb - ob - T, s, e)
                           : notBelowZero(a, b, oa - ea - T, ob - eb - T, s, e))))
        hide(s, e);
    }
    x = last;
    onX = true;
    turnX = b;
    at = b;
    return true;
  };
  while (at < kInfinity) {
    if constexpr (!kKeepUp) advance(pu, onUp, turnUp);
    if constexpr (!kKeepLow) advance(pl, onLow, turnLow);
    while (turnEdge <= at) {
      if (onEdge) {
        finishEdge(*pe++);
        hidden.clear();
      }
      onEdge = !onEdge;
      turnEdge = onEdge ? pe->u1 : pe->u0;
    }
    const double next = std::min(std::min(turnUp, turnLow), turnEdge);
    if (next == kInfinity) break;
    if constexpr (!kKeepUp)
      if (onUp && at == pu->u0 && takeRun(pu, onUp, turnUp, up, toUp, pl, onLow, turnLow, low, toLow, kKeepLow, true))
        continue;
    if constexpr (!kKeepLow)
      if (onLow && at == pl->u0 && takeRun(pl, onLow, turnLow, low, toLow, pu, onUp, turnUp, up, toUp, kKeepUp, false))
        continue;
    if (onUp || onLow || onEdge) {
      const double a = at, b = next;
      double ua = 0, ub = 0, la = 0, lb = 0, ea = 0, eb = 0;
      if (onUp) ua = valueAt(*pu, a), ub = valueAt(*pu, b);
      if (onLow) la = valueAt(*pl, a), lb = valueAt(*pl, b);
      if (onEdge) ea = pe->w0 + pe->slope * (a - pe->u0), eb = pe->w0 + pe->slope * (b - pe->u0);
      const long edgeFrom = -long(pe->segment) - 1;
      const double edgeSlope = pe->slope;
      // What of the envelope (on it: s from sa to sb) and of the edge the
      // next envelope keeps over [a, b]: the higher for the upper one.
      // Inlined, as the appends it calls (a lambda takes GCC's own form of
      // the attribute).
      auto extend = [&](StretchWriter & into, const Stretches& envelope, const Stretch* s, bool on, double sa,
                        double sb, bool upper) __attribute__((always_inline)) {
        if (on && onEdge)
          appendBetter(into, a, b, sa, sb, s->slope, long(s - envelope.data()), ea, eb, edgeSlope, edgeFrom, upper);
        else if (on)
          append(into, a, b, sa, s->slope, long(s - envelope.data()));
        else if (onEdge)
          append(into, a, b, ea, edgeSlope, edgeFrom);
      };
      if constexpr (!kKeepUp) extend(toUp, up, pu, onUp, ua, ub, true);
      if constexpr (!kKeepLow) extend(toLow, low, pl, onLow, la, lb, false);
      // Hidden where something ahead is T above the ray and something T below.
      double s1 = a, e1 = b, s2 = a, e2 = b;
      if (onEdge && (onUp || kKeepUp) && (onLow || kKeepLow) && pe->owned &&
          (kKeepUp || notBelowZero(a, b, ua - ea - T, ub - eb - T, s1, e1)) &&
          (kKeepLow || notBelowZero(a, b, ea - la - T, eb - lb - T, s2, e2))) {
        hide(std::max(s1, s2), std::min(e1, e2));
      }
    }
    at = next;
  }
  if (!kKeepUp) up.pop_back(), nextUp.resize(size_t(toUp.end - toUp.begin));
  if (!kKeepLow) low.pop_back(), nextLow.resize(size_t(toLow.end - toLow.begin));
  edges.pop_back();
}

// Cross segments along the tracks, against the envelopes at their one u.
void SeenSegments::Band::judgeFlats(const Frame& f, SeenSegments& seen) {
  const double T = f.tolerance;
  const double first = f.uLow, last = f.uHigh;
  size_t iu = 0, il = 0;
  for (const Flat& s : flats) {
    if (!s.owned) continue;
    // The rays from a cross segment on the grid's outer line cross no line.
    if (s.u <= first || s.u >= last) {
      settle(seen, s.segment, nullptr, 0);
      continue;
    }
    const auto [high, lowest] = envelopesAt(up, low, s.u, iu, il, [](const Stretch&) { return false; });
    if (high == -kInfinity || lowest == kInfinity) {
      settle(seen, s.segment, nullptr, 0);
      continue;
    }
    // Hidden where W(l) <= high - T and W(l) >= lowest + T, W straight in l.
    double a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    const bool hides = notBelowZero(0, 1, high - s.wA - T, high - s.wB - T, a1, b1) &&
                       notBelowZero(0, 1, s.wA - lowest - T, s.wB - lowest - T, a2, b2);
    const double stretch[2] = {std::max(a1, a2), std::min(b1, b2)};
    settle(seen, s.segment, stretch, hides && stretch[1] > stretch[0] ? 1 : 0);
  }
}

// The points of a line against the envelopes of all ahead of it but the line
// itself: its own cross segment to the line ahead ends at the point, which is
// the ray test's own sample (f = 0) and is left out.
void SeenSegments::Band::judgePoints(const Frame& f, int line, int aheadLine, SeenSegments& seen) {
  const double T = f.tolerance, E = f.margin;
  const int first = now.first, last = now.last;
  const bool rising = last <= first || now.uAt(first + 1) >= now.uAt(first);
  const int lowLine = std::min(line, aheadLine);
  const size_t stride = size_t(f.grid->stride());
  size_t iu = 0, il = 0;
  auto one = [&](int k) {
    const double u = now.uAt(k);
    if (!(u >= lo && u < hi)) return;
    int16_t& verdict = seen.points[size_t(f.i(line, k)) * stride + size_t(f.j(line, k))];
    if (f.unsure(line, k, u)) {
      verdict = kUnsurePoint;
      return;
    }
    // No stretch comes from a segment of the first line's before it is merged.
    const long own = aheadLine > 0 ? -long(f.crossSegment(lowLine, k)) - 1 : 0;
    const auto [high, lowest] =
        envelopesAt(up, low, u, iu, il, [own](const Stretch& s) { return own < 0 && s.from == own; });
    // The least and the most f of the samples, each within E of the ray test's.
    const double w = now.wAt(k), fLeast = w - high, fMost = w - lowest;
    if (fLeast <= -T - E && fMost >= T + E)
      verdict = kHiddenPoint;
    else if (fLeast > -T + E || fMost < T - E)
      verdict = kSeenPoint;
    else
      verdict = kUnsurePoint;
  };
  if (rising)
    for (int k = first; k <= last; ++k) one(k);
  else
    for (int k = last; k >= first; --k) one(k);
}

// A segment with hidden stretches: hidden, seen in part, or seen whole where
// they are too short to count.
void SeenSegments::Band::settleInPart(SeenSegments& seen, size_t segment, const double* hiddenFractions, size_t count) {
  // The pieces are gathered here and kept only for a segment seen in part.
  double found[2 * kMaxVisiblePieces];
  double from = 0;
  uint32_t pieces = 0;
  auto piece = [&](double a, double b) {
    if (b - a <= kShortest) return;
    if (pieces < uint32_t(kMaxVisiblePieces)) {
      found[2 * pieces] = a;
      found[2 * pieces + 1] = b;
      ++pieces;
    }
  };
  for (size_t k = 0; k < count; ++k) {
    const double a = std::max(0.0, hiddenFractions[2 * k]), b = std::min(1.0, hiddenFractions[2 * k + 1]);
    if (b - a <= kShortest) continue;
    piece(from, a);
    from = std::max(from, b);
  }
  piece(from, 1);
  if (pieces == 0) {
    seen.codes[segment] = kHidden;
  } else if (pieces == 1 && found[0] == 0 && found[1] == 1) {
    seen.codes[segment] = kWhole;
  } else {
    partials.push_back({segment, {uint32_t(ends.size()), pieces}});
    ends.insert(ends.end(), found, found + 2 * pieces);
  }
}

void SeenSegments::Band::sweep(const Frame& f, SeenSegments& seen) {
  up.clear();
  low.clear();
  upReach = lowReach = {};
  upKnown = lowKnown = true;
  partials.clear();
  ends.clear();
  judging = f.segments;
  int behind = f.firstLine;
  for (int n = 0; n < f.lines; ++n, behind += f.lineStep) {
    takePoints(f, behind);
    if (n > 0) {
      addCross(f);
      if (judging) judgeFlats(f, seen);
      walk(f, seen);
    }
    if (f.points) judgePoints(f, behind, n > 0 ? behind - f.lineStep : 0, seen);
    addLine(f);
    walk(f, seen);
  }
}

bool horizonSweepApplies(const SurfaceGrid& grid, float heightFactor) {
  return rayTolerance(grid, heightFactor) > 0 && evenGridLines(grid);
}

namespace {

// The largest scaled height (by size) and the largest step between two
// neighbours along a line, holes as the ray test counts them.
struct HeightSpread {
  double largest = 0, steepest = 0;
};
HeightSpread heightSpread(const Frame& f, int threads) {
  const SurfaceGrid& g = *f.grid;
  constexpr int kColumnsPerItem = 64;
  const int items = (g.pointsX + kColumnsPerItem - 1) / kColumnsPerItem;
  std::vector<HeightSpread> found(size_t(std::max(items, 1)));
  runEach(items, workerCount(threads), [&](int item, int) {
    HeightSpread& s = found[size_t(item)];
    const int first = 1 + item * kColumnsPerItem, last = std::min(int(g.pointsX), first + kColumnsPerItem - 1);
    for (int i = first; i <= last; ++i)
      for (int j = 1; j <= g.pointsY; ++j) {
        const double w = f.scaled(i, j);
        s.largest = std::max(s.largest, std::fabs(w));
        if (i < g.pointsX) s.steepest = std::max(s.steepest, std::fabs(f.scaled(i + 1, j) - w));
        if (j < g.pointsY) s.steepest = std::max(s.steepest, std::fabs(f.scaled(i, j + 1) - w));
      }
  });
  HeightSpread all;
  for (const HeightSpread& s : found)
    all.largest = std::max(all.largest, s.largest), all.steepest = std::max(all.steepest, s.steepest);
  return all;
}

// How far the ray test's f of a sample may lie from W(P) - W(c) of the exact
// point c of the track it stands for, and how near a corner of the grid a
// track must pass for the ray test to take or drop the samples there by
// rounding. The ray test rounds t (by 2^-24 of it) and s (by 2^-24 of the
// coordinates and of t times the across component), so its sample lies within
// drift of c along the line, where the surface moves by at most the steepest
// step per step of the grid; it interpolates in the neighbouring cell when
// the cell index is nudged (by 1.00001, less than 1.1E-5 of a cell, where the
// two cells' slopes differ by at most twice the steepest step), rounds the
// height and f to single precision (2^-24 of each), and t r differs by 2^-24
// of t r. Near the grid's edge a sample the rounding of s drops is stood for
// by the other family's sample where the track crosses the outer line, at
// most drift times (1 + the ratio of the components) away; W changes along
// the way by the surface's steps and r over the distance. The sweep's own sums
// in double are far below 1E-12 of the magnitudes. Every bound is taken 1.25
// times over.
void pointMargin(Frame& f, const SurfaceGrid& grid, const ViewTransform& view, int threads) {
  const HeightSpread spread = heightSpread(f, threads);
  const int nx = grid.pointsX, ny = grid.pointsY;
  const double eps = std::ldexp(1.0, -24);
  const double p = std::fabs(view.p), q = std::fabs(view.q), r = std::fabs(view.r);
  const double dirMost = std::max(p, q);
  const double extent =
      (double(grid.gridX[size_t(nx)]) - grid.gridX[1]) + (double(grid.gridY[size_t(ny)]) - grid.gridY[1]);
  const double farthest = extent / dirMost;  // t of any sample in the grid
  const double coords = std::max({std::fabs(grid.gridX[1]), std::fabs(grid.gridX[size_t(nx)]), std::fabs(grid.gridY[1]),
                                  std::fabs(grid.gridY[size_t(ny)])});
  const double ratio = f.p != 0 && f.q != 0 ? std::max(p / q, q / p) : 0;
  double step = kInfinity;
  if (nx >= 2) step = std::min(step, double(grid.gridX[2]) - grid.gridX[1]);
  if (ny >= 2) step = std::min(step, double(grid.gridY[2]) - grid.gridY[1]);
  if (!std::isfinite(step)) step = 1;
  // Off the line by the rounding of s, and by the across component the sweep
  // takes as 0 in a view along an axis.
  const double drift = 2 * eps * (coords + dirMost * farthest) + double(kRayDirectionThreshold) * farthest;
  f.margin = 1.25 * (eps * (2 * r * farthest + 3 * spread.largest) +
                     (2 * spread.steepest / step + r / dirMost) * drift * (1 + ratio) + 2.2e-5 * spread.steepest) +
             1e-12 * (spread.largest + r * (farthest + 2 * coords / dirMost));
  f.cornerReach = 1.25 * 4 * (p + q) * drift * (1 + ratio) + 1e-12 * (std::fabs(f.uLow) + std::fabs(f.uHigh));
}

}  // namespace

void sweepHorizon(const SurfaceGrid& grid, const ViewTransform& view, float heightFactor, SeenSegments& seen,
                  int threads, SweepFinds finds, const WorkBeside* beside) {
  const SegmentNumbering numbering(grid);
  const bool segments = finds == SweepFinds::Segments;
  if (segments) seen.codes.resize(numbering.count());
  if (!segments) seen.points.assign(grid.heights.size(), SeenSegments::kUnsurePoint);
  seen.partials.clear();
  seen.ends.clear();
  const int nx = grid.pointsX, ny = grid.pointsY;
  const bool alongX = std::fabs(view.p) >= kRayDirectionThreshold, alongY = std::fabs(view.q) >= kRayDirectionThreshold;
  if (!alongX && !alongY) {
    // No ray crosses a line: everything is seen.
    if (segments) std::fill(seen.codes.begin(), seen.codes.end(), SeenSegments::kWhole);
    if (!segments) std::fill(seen.points.begin(), seen.points.end(), SeenSegments::kSeenPoint);
    if (beside) beside->runAlone(workerCount(threads));
    return;
  }
  Frame f(grid);
  f.heightFactor = heightFactor;
  f.holes = grid.hasHoles;
  f.holeHeight = grid.hasHoles ? rayHoleHeight(grid, heightFactor) : 0;
  f.p = alongX ? view.p : 0;
  f.q = alongY ? view.q : 0;
  f.r = view.r;
  f.perNorm = 1 / (f.p * f.p + f.q * f.q);
  f.tolerance = rayTolerance(grid, heightFactor);
  const double stepX = nx >= 2 ? double(grid.gridX[2]) - grid.gridX[1] : 0;
  const double stepY = ny >= 2 ? double(grid.gridY[2]) - grid.gridY[1] : 0;
  // The lines are those along which u changes the more from point to point,
  // so that the cross segments between two lines do not overlap in u.
  f.rows = std::fabs(f.q) * stepX >= std::fabs(f.p) * stepY;
  f.lines = f.rows ? ny : nx;
  f.along = f.rows ? nx : ny;
  const bool forward = f.rows ? f.q < 0 : f.p < 0;  // the nearest line has the lowest index
  f.firstLine = forward ? 1 : f.lines;
  f.lineStep = forward ? 1 : -1;
  f.alongWidth = f.rows ? std::fabs(f.q) * stepX : std::fabs(f.p) * stepY;
  f.crossWidth = f.rows ? std::fabs(f.p) * stepY : std::fabs(f.q) * stepX;
  const double corners[4] = {
      f.q * grid.gridX[1] - f.p * grid.gridY[1], f.q * grid.gridX[size_t(nx)] - f.p * grid.gridY[1],
      f.q * grid.gridX[1] - f.p * grid.gridY[size_t(ny)], f.q * grid.gridX[size_t(nx)] - f.p * grid.gridY[size_t(ny)]};
  f.uLow = *std::min_element(corners, corners + 4);
  f.uHigh = *std::max_element(corners, corners + 4);
  std::copy(corners, corners + 4, f.corners);
  f.segments = segments;
  f.points = !segments;
  if (f.points) pointMargin(f, grid, view, threads);

  const double cell = std::max(f.alongWidth, f.crossWidth);
  int bandCount = 1;
  if (cell > 0) bandCount = int(std::clamp((f.uHigh - f.uLow) / (kCellsPerBand * cell), 1.0, double(kMostBands)));
  while (int(seen.bands.size()) < bandCount) seen.bands.push_back(std::make_unique<SeenSegments::Band>());
  const double width = (f.uHigh - f.uLow) / bandCount;
  for (int b = 0; b < bandCount; ++b) {
    SeenSegments::Band& band = *seen.bands[size_t(b)];
    band.lo = b == 0 ? -kInfinity : f.uLow + width * b;
    band.hi = b + 1 == bandCount ? kInfinity : f.uLow + width * (b + 1);
    // The segments a band owns start before hi and are at most a cell wide.
    band.reach = b + 1 == bandCount ? kInfinity : band.hi + cell * 1.001 + 1e-9 * (std::fabs(band.hi) + cell);
  }
  // The deepest bands first: a band's work grows with the depth of the grid
  // across its tracks, and the shallow ones at the corners then fill in the
  // workers' last gaps.
  std::vector<int> order(static_cast<size_t>(bandCount));
  std::vector<double> depth(static_cast<size_t>(bandCount));
  double sorted[4];
  std::copy(corners, corners + 4, sorted);
  std::sort(sorted, sorted + 4);
  for (int b = 0; b < bandCount; ++b) {
    const double mid = f.uLow + width * (b + 0.5);
    const double rise = sorted[1] > sorted[0] ? (mid - sorted[0]) / (sorted[1] - sorted[0]) : 1;
    const double fall = sorted[3] > sorted[2] ? (sorted[3] - mid) / (sorted[3] - sorted[2]) : 1;
    order[size_t(b)] = b;
    depth[size_t(b)] = std::min({1.0, rise, fall});
  }
  // Among bands as deep, those at the grid's two edges first: in a view along
  // an axis their envelopes keep a staircase of a stretch from the end of
  // each line, which makes them the costliest bands by far.
  auto edge = [&](int b) { return b == 0 || b + 1 == bandCount; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (depth[size_t(a)] != depth[size_t(b)]) return depth[size_t(a)] > depth[size_t(b)];
    return edge(a) && !edge(b);
  });
  // The bands' pieces in band order, each band's put in place on its own, in
  // the same run as the sweep: a run of its own would wake the workers again
  // for little work. The band that ends last lays out where each band's
  // pieces go; the gathering items, after every band's, wait for that.
  std::vector<size_t> endsAt(size_t(bandCount) + 1, 0), partialsAt(size_t(bandCount) + 1, 0);
  enum Layout : int { kPending, kLaidOut, kFailed };
  std::atomic<int> bandsLeft{bandCount}, layout{kPending};
  std::atomic<bool> bandFailed{false};
  auto layOut = [&] {
    for (int b = 0; b < bandCount; ++b) {
      endsAt[size_t(b) + 1] = endsAt[size_t(b)] + seen.bands[size_t(b)]->ends.size();
      partialsAt[size_t(b) + 1] = partialsAt[size_t(b)] + seen.bands[size_t(b)]->partials.size();
    }
    seen.ends.resize(endsAt.back());
    seen.partials.resize(partialsAt.back());
  };
  // Every band ends here, failed or not, so that no gathering waits for ever.
  auto bandEnded = [&](bool failed) {
    if (failed) bandFailed = true;
    if (bandsLeft.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The outcome is told on every way out, a failed layout's too.
    struct Tell {
      std::atomic<int>& layout;
      int outcome = kFailed;
      ~Tell() {
        layout.store(outcome, std::memory_order_release);
        layout.notify_all();
      }
    } tell{layout};
    if (bandFailed) return;
    layOut();
    tell.outcome = kLaidOut;
  };
  auto gather = [&](int b) {
    layout.wait(kPending, std::memory_order_acquire);
    if (layout.load(std::memory_order_acquire) != kLaidOut) return;
    const SeenSegments::Band& band = *seen.bands[size_t(b)];
    std::copy(band.ends.begin(), band.ends.end(), seen.ends.begin() + ptrdiff_t(endsAt[size_t(b)]));
    const uint32_t offset = uint32_t(endsAt[size_t(b)]);
    size_t at = partialsAt[size_t(b)];
    for (const SeenSegments::Band::Found& found : band.partials) {
      seen.codes[found.segment] = SeenSegments::kPartial + uint32_t(at);
      seen.partials[at++] = {found.partial.first + offset, found.partial.count};
    }
  };
  const int besideCount = beside ? beside->count : 0;
  runEach(2 * bandCount + besideCount, workerCount(threads), [&](int item, int) {
    if (item < bandCount) {
      try {
        seen.bands[size_t(order[size_t(item)])]->sweep(f, seen);
      } catch (...) {
        bandEnded(true);
        throw;
      }
      bandEnded(false);
    } else if (item < bandCount + besideCount) {
      beside->run(item - bandCount);
    } else {
      gather(item - bandCount - besideCount);
    }
  });
}

}  // namespace kolven
