#include "geometry/horizon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/dense_reference.h"
#include "geometry/figure_rig.h"
#include "geometry/visibility.h"

namespace kolven {
namespace {

using testing::DenseReference;
using testing::FigureRig;

struct Scene {
  const char* name;
  int nx, ny;
  float azimuth, elevation, heightFactor;
  std::function<float(float, float)> z;
};

float bumps(float x, float y) {
  return std::sin(x * 0.7f) * std::cos(y * 0.45f) + float(int(x * 7 + y * 13) % 11) * 0.1f;
}
float comb(float x, float y) { return y == 22 && int(x) % 3 == 1 ? 6.0f : 0.0f; }
float wall(float x, float y) { return y == 20 ? (int(x) % 4 == 2 ? 0.5f : 8.0f) : std::sin(x * 0.4f) * 0.5f; }
// Whole-number heights on a coarse lattice: ties between W ahead and the ray.
float terraces(float x, float y) { return float(int(x / 3) % 3 + int(y / 4) % 2 * 2); }

// The pieces of a segment as fractions of the way from a to b.
std::vector<std::pair<double, double>> piecesOf(const SeenSegments& seen, size_t segment) {
  const uint32_t code = seen.codes[segment];
  if (code == SeenSegments::kHidden) return {};
  if (code == SeenSegments::kWhole) return {{0.0, 1.0}};
  const SeenSegments::Partial& part = seen.partials[code - SeenSegments::kPartial];
  std::vector<std::pair<double, double>> out;
  for (uint32_t k = 0; k < part.count; ++k)
    out.emplace_back(seen.ends[part.first + 2 * k], seen.ends[part.first + 2 * k + 1]);
  return out;
}

// The sweep against the literal ray test at 512 points of every segment: a
// point further than 1/256 from a change of the ray test must lie in a piece
// when the test sees it and outside every piece when it does not.
TEST(HorizonSweep, PiecesAreWhereTheRayTestSeesTheSegment) {
  const Scene scenes[] = {
      {"comb", 24, 30, 10, 12, 1, comb},
      {"notched wall", 26, 30, -15, 20, 1, wall},
      {"bumps", 30, 26, 30, 25, 3, bumps},
      {"from below", 26, 26, 200, -30, 2, [](float x, float y) { return std::sin(x * 0.5f) * std::cos(y * 0.4f); }},
      {"steep from behind", 22, 28, 250, 8, 4, bumps},
      {"terraces", 27, 25, 45, 20, 1, terraces},
      {"terraces from the side", 27, 25, 315, 35, 1, terraces},
      {"wall along x", 26, 30, 0, 15, 1, wall},
      {"comb along -x", 24, 30, 90, 10, 1, comb},
      {"bumps along +y", 30, 26, 180, 20, 2, bumps},
      {"bumps along -y", 30, 26, 270, 30, 2, bumps},
      {"one row", 30, 1, 30, 20, 1, bumps},
      {"one column", 1, 30, 30, 20, 1, bumps},
  };
  int hiddenMiddles = 0, seenMiddles = 0;
  for (const Scene& c : scenes) {
    FigureRig rig;
    rig.makeGrid(c.nx, c.ny, c.z);
    rig.look(c.azimuth, c.elevation, c.heightFactor);
    const SurfaceGrid& g = rig.grid;
    ASSERT_TRUE(horizonSweepApplies(g, c.heightFactor)) << c.name;
    SeenSegments seen;
    sweepHorizon(g, rig.view, c.heightFactor, seen);
    const SegmentNumbering number(g);
    int wrong = 0, partial = 0;
    std::string firstWrong;
    // In a view within a thousandth of the grid's axes a ray from a point of
    // the outer line along it runs within the rounding of s of that line,
    // and the ray test takes or drops its samples as s rounds onto the line
    // or inside: the sweep takes them all. Those segments are not compared.
    const double along = std::max(std::fabs(rig.view.p), std::fabs(rig.view.q));
    const bool nearAxis = std::min(std::fabs(rig.view.p), std::fabs(rig.view.q)) < 1e-3 * along;
    auto onOuterLine = [&](int i1, int j1, int i2, int j2) {
      return (i1 == i2 && (i1 == 1 || i1 == g.pointsX)) || (j1 == j2 && (j1 == 1 || j1 == g.pointsY));
    };
    auto check = [&](int i1, int j1, int i2, int j2, size_t segment) {
      if (nearAxis && onOuterLine(i1, j1, i2, j2)) return;
      const SurfacePoint a{g.gridX[i1], g.gridY[j1], scaleHeight(g.z(i1, j1), c.heightFactor)};
      const SurfacePoint b{g.gridX[i2], g.gridY[j2], scaleHeight(g.z(i2, j2), c.heightFactor)};
      const auto pieces = piecesOf(seen, segment);
      partial += seen.codes[segment] >= SeenSegments::kPartial;
      const DenseReference reference([&](double l) {
        const SurfacePoint m = pointAlong(a, b, l);
        return pointVisibility(g, rig.view, c.heightFactor, m.x, m.y, m.w) > 0;
      });
      hiddenMiddles += reference.hiddenInTheMiddle();
      seenMiddles += reference.seenInTheMiddle();
      for (const auto& [from, to] : pieces) EXPECT_LT(from, to) << c.name;
      for (size_t k = 1; k < pieces.size(); ++k) EXPECT_LT(pieces[k - 1].second, pieces[k].first) << c.name;
      const auto [count, first] = reference.disagreements(pieces);
      wrong += count;
      if (count > 0 && firstWrong.empty())
        firstWrong = std::to_string(i1) + "," + std::to_string(j1) + "-" + std::to_string(i2) + "," +
                     std::to_string(j2) + " at " + std::to_string(first) + ": " + reference.describe(pieces);
    };
    for (int i = 1; i <= g.pointsX; ++i)
      for (int j = 1; j < g.pointsY; ++j) check(i, j, i, j + 1, number.column(i, j));
    for (int j = 1; j <= g.pointsY; ++j)
      for (int i = 1; i < g.pointsX; ++i) check(i, j, i + 1, j, number.row(i, j));
    EXPECT_EQ(wrong, 0) << c.name << ", first " << firstWrong;
    if (c.nx > 1 && c.ny > 1 && c.elevation < 30) {
      EXPECT_GT(partial, 0) << c.name;
    }
  }
  EXPECT_GT(hiddenMiddles, 0);
  EXPECT_GT(seenMiddles, 0);
}

// Looking straight down no ray crosses a line, and a tolerance of 0 or below
// (a flat grid, a height factor of 0 or below) is left to the ray test.
TEST(HorizonSweep, TopViewSeesAllAndNoToleranceIsLeftToTheRayTest) {
  FigureRig rig;
  rig.makeGrid(12, 9, bumps);
  rig.look(30, 90);
  SeenSegments seen;
  sweepHorizon(rig.grid, rig.view, 1, seen);
  const SegmentNumbering number(rig.grid);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j < 9; ++j) EXPECT_EQ(seen.codes[number.column(i, j)], SeenSegments::kWhole);
  EXPECT_FALSE(horizonSweepApplies(rig.grid, -1));
  EXPECT_FALSE(horizonSweepApplies(rig.grid, 0));
  rig.makeGrid(12, 9, [](float, float) { return 3.0f; });
  EXPECT_FALSE(horizonSweepApplies(rig.grid, 1));
  rig.makeGrid(12, 9, bumps);
  rig.grid.gridX[5] += 0.25f;  // unevenly spaced
  EXPECT_FALSE(horizonSweepApplies(rig.grid, 1));
}

// The sweep is cut into bands by the grid and the view alone: every thread
// count gives the same pieces.
TEST(HorizonSweep, SamePiecesOnEveryThreadCount) {
  FigureRig rig;
  rig.makeGrid(240, 180, [](float x, float y) { return 9 * std::sin(x * 0.11f) * std::cos(y * 0.07f) + bumps(x, y); });
  rig.look(35, 18, 2);
  SeenSegments one, many;
  sweepHorizon(rig.grid, rig.view, 2, one, 1);
  ASSERT_GT(one.partials.size(), 100u);
  for (int threads : {2, 7, 0}) {
    sweepHorizon(rig.grid, rig.view, 2, many, threads);
    EXPECT_EQ(many.codes, one.codes) << threads;
    EXPECT_EQ(many.ends, one.ends) << threads;
  }
}

}  // namespace
}  // namespace kolven
