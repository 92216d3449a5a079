#include "geometry/visibility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/dense_reference.h"
#include "geometry/figure_rig.h"
#include "geometry/horizon.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "support/stop_after.h"

namespace kolven {
namespace {

using testing::DenseReference;
using testing::FigureRig;
using testing::StopAfter;

int flagAt(const FigureRig& rig, float x, float y) {
  return pointVisibility(rig.grid, rig.view, rig.params.heightFactor, x, y,
                         scaleHeight(rig.grid.z(int(x) + 1, int(y) + 1), rig.params.heightFactor));
}

// Azimuth 0 looks along +y (p = 0: only the lines of constant y are sampled).
// Low ground, a ridge of height 10 at y = 4, then low ground or a plateau.
TEST(Visibility, RidgeHidesWhatLiesBehindItUnlessTheRayStaysUnderTheSurface) {
  FigureRig rig;
  rig.makeGrid(3, 12, [](float, float y) { return y == 4 ? 10.0f : 0.0f; });
  rig.look(0, 10);
  ASSERT_EQ(rig.view.p, 0.0f);
  EXPECT_EQ(flagAt(rig, 1, 0), -1);  // under the ridge, then above the low ground
  EXPECT_EQ(flagAt(rig, 1, 3), -1);
  EXPECT_EQ(flagAt(rig, 1, 4), 1);  // the ridge itself
  EXPECT_EQ(flagAt(rig, 1, 8), 1);  // in front of it

  rig.makeGrid(3, 12, [](float, float y) { return y >= 4 ? 10.0f : 0.0f; });
  rig.look(0, 10);
  EXPECT_EQ(flagAt(rig, 1, 3), 1);   // the ray never comes out above the plateau
  EXPECT_EQ(flagAt(rig, 1, 0), -1);  // above the low ground first, then under the plateau
}

TEST(Visibility, TopViewSeesEverything) {
  FigureRig rig;
  rig.makeGrid(9, 7, [](float x, float y) { return std::sin(x) * 9 + std::cos(y) * 5; });
  rig.look(180, 90);
  computeVisibilityMap(rig.grid, rig.view, 1, rig.visibility);
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(rig.visibility.at(i, j), 1) << i << "," << j;
}

// T = 0: an inside point has its own difference 0 and rising ones along the
// ray, so it is hidden; a border point the ray leaves at once stays visible.
TEST(Visibility, FlatGridAndNegativeHeightFactorHideInsidePoints) {
  FigureRig rig;
  rig.makeGrid(6, 6, [](float, float) { return 2.0f; });
  rig.look(30, 30);
  EXPECT_EQ(flagAt(rig, 2, 2), -1);
  EXPECT_EQ(flagAt(rig, 5, 5), 1);

  rig.makeGrid(6, 6, [](float x, float y) { return x + y; });
  rig.look(30, 30, -1);
  EXPECT_EQ(flagAt(rig, 2, 2), -1);
  rig.look(30, 30, 1);
  EXPECT_EQ(flagAt(rig, 2, 2), 1);  // a plain slope hides nothing
}

struct Bumps : ::testing::Test {
  FigureRig rig;
  void SetUp() override {
    rig.makeGrid(70, 55, [](float x, float y) { return 12 * std::sin(x * 0.3f) * std::cos(y * 0.25f) + x * 0.1f; });
    rig.look(30, 15);
  }
};

// The ray test written out literally: every line in index order, no early
// end, the division on every sample.
int literalRayTest(const SurfaceGrid& g, const ViewTransform& v, float h, double stepX, double stepY, float px,
                   float py, float pz) {
  int n = 0;
  float low = 1.0E+09f, high = -1.0E+09f;
  const float tol = float((double(g.recordedMax) - g.recordedMin) * h / 10000);
  auto hidden = [&] { return n >= 2 && low <= -tol && high >= tol; };
  auto sample = [&](float t, float hs) {
    const float f = float(double(t) * v.r - hs + pz);
    ++n;
    if (f < low) low = f;
    if (f > high) high = f;
  };
  if (std::fabs(v.p) >= 1E-09f) {
    for (int i = 1; i <= g.pointsX; ++i) {
      const float t = float((double(g.gridX[i]) - px) / v.p);
      if (t < 0) continue;
      const float s = float(double(t) * v.q + py);
      if ((double(s) - g.gridY[1]) * (double(s) - g.gridY[g.pointsY]) >= 0) continue;
      int j = int(std::floor((double(s) - g.gridY[1]) / stepY + double(1.00001f)));
      if (j == g.pointsY) j = g.pointsY - 1;
      const float zA = scaleHeight(g.z(i, j), h), zB = scaleHeight(g.z(i, j + 1), h);
      sample(t, float((double(zB) - zA) * (double(s) - g.gridY[j]) / stepY + zA));
    }
    if (hidden()) return -1;
  }
  if (std::fabs(v.q) >= 1E-09f) {
    for (int j = 1; j <= g.pointsY; ++j) {
      const float t = float((double(g.gridY[j]) - py) / v.q);
      if (t < 0) continue;
      const float s = float(double(t) * v.p + px);
      if ((double(s) - g.gridX[1]) * (double(s) - g.gridX[g.pointsX]) >= 0) continue;
      int i = int(std::floor((double(s) - g.gridX[1]) / stepX + double(1.00001f)));
      if (i == g.pointsX) i = g.pointsX - 1;
      const float zA = scaleHeight(g.z(i, j), h), zB = scaleHeight(g.z(i + 1, j), h);
      sample(t, float((double(zB) - zA) * (double(s) - g.gridX[i]) / stepX + zA));
    }
  }
  return hidden() ? -1 : 1;
}

struct ViewCase {
  float azimuth, elevation;
  int step;
};

// The map walks rays from their start, stops early and reuses per-figure
// values; none of that may change a flag, on any number of threads.
TEST(VisibilityMap, EqualsTheLiteralRayTestOnEveryThreadCount) {
  const ViewCase views[] = {{30, 15, 1}, {-60, 25, 1}, {200, 40, 2}, {0, 20, 1}, {90, 10, 3}, {135, 30, 2}};
  for (const ViewCase& c : views) {
    FigureRig rig;
    rig.params.stepX = rig.params.stepY = int16_t(c.step);
    rig.makeGrid(40 * c.step, 33 * c.step,
                 [](float x, float y) { return 12 * std::sin(x * 0.3f) * std::cos(y * 0.25f) + x * 0.1f; });
    rig.look(c.azimuth, c.elevation, 1.5f);
    VisibilityMap serial, parallel;
    computeVisibilityMap(rig.grid, rig.view, 1.5f, serial, 1);
    computeVisibilityMap(rig.grid, rig.view, 1.5f, parallel, 0);
    EXPECT_TRUE(serial.flags == parallel.flags) << c.azimuth;
    int hidden = 0, differ = 0;
    for (int i = 1; i <= rig.grid.pointsX; ++i)
      for (int j = 1; j <= rig.grid.pointsY; ++j) {
        const SurfaceGrid& g = rig.grid;
        hidden += serial.at(i, j) < 0;
        differ += serial.at(i, j) != literalRayTest(g, rig.view, 1.5f, c.step, c.step, g.gridX[i], g.gridY[j],
                                                    scaleHeight(g.z(i, j), 1.5f));
      }
    EXPECT_EQ(differ, 0) << c.azimuth;
    EXPECT_GT(hidden, 50) << c.azimuth;
    EXPECT_LT(hidden, 40 * 33 - 50) << c.azimuth;
  }
}

struct KernelCase {
  int nx, ny, step;
  float azimuth, elevation, heightFactor;
};

// Rough ground seen from every side, from below and upside down, evenly
// spaced with steps 1 and 3: samples taken several at a time, and rays left
// once they are clear of every height, give the map of the literal test.
TEST(VisibilityMap, VectorUnitsAndRaysLeftWhenClearGiveTheLiteralMap) {
  const KernelCase cases[] = {{61, 47, 1, 30, 30, 8},  {47, 61, 1, -30, 20, 8},  {50, 50, 3, 200, 35, 4},
                              {33, 70, 1, 90, 15, 2},  {70, 33, 1, 0, 15, 2},    {2, 2, 1, 30, 30, 1},
                              {3, 40, 1, 120, 25, 5},  {40, 3, 3, -120, 25, 5},  {57, 57, 1, 30, 60, 20},
                              {45, 52, 1, 30, -20, 6}, {52, 45, 2, 160, 30, -3}, {64, 64, 1, 45, 5, 30}};
  for (const KernelCase& c : cases) {
    FigureRig rig;
    rig.params.stepX = rig.params.stepY = int16_t(c.step);
    rig.makeGrid(c.nx * c.step, c.ny * c.step, [](float x, float y) {
      return std::sin(x * 0.7f) * std::cos(y * 0.45f) + float(int(x * 7 + y * 13) % 11) * 0.1f;
    });
    rig.look(c.azimuth, c.elevation, c.heightFactor);
    VisibilityMap one, several;
    computeVisibilityMap(rig.grid, rig.view, c.heightFactor, one, 1, {}, RayKernel::OneSample);
    computeVisibilityMap(rig.grid, rig.view, c.heightFactor, several, 1, {}, RayKernel::Fastest);
    EXPECT_TRUE(one.flags == several.flags) << c.nx << " by " << c.ny << " at " << c.azimuth;
    int hidden = 0, differ = 0;
    const SurfaceGrid& g = rig.grid;
    for (int i = 1; i <= g.pointsX; ++i)
      for (int j = 1; j <= g.pointsY; ++j) {
        hidden += one.at(i, j) < 0;
        differ += one.at(i, j) != literalRayTest(g, rig.view, c.heightFactor, c.step, c.step, g.gridX[i], g.gridY[j],
                                                 scaleHeight(g.z(i, j), c.heightFactor));
        if (j == g.pointsY) continue;
        // A midpoint, as trimming tests it: off the lines, heights scaled on the fly.
        const float my = float((double(g.gridY[j]) + g.gridY[j + 1]) / 2);
        const float mw =
            float((double(scaleHeight(g.z(i, j), c.heightFactor)) + scaleHeight(g.z(i, j + 1), c.heightFactor)) / 2);
        differ += pointVisibility(g, rig.view, c.heightFactor, g.gridX[i], my, mw) !=
                  literalRayTest(g, rig.view, c.heightFactor, c.step, c.step, g.gridX[i], my, mw);
      }
    EXPECT_EQ(differ, 0) << c.nx << " by " << c.ny << " at " << c.azimuth;
    if (c.nx > 3 && c.ny > 3) {
      EXPECT_GT(hidden, 0) << c.nx << " by " << c.ny << " at " << c.azimuth;
    }
  }
}

// Surfaces made to catch a ray that leaves too early: lone spikes a ray
// passes beside or over by less than a cell, ground tilted so that rays run
// along it within a few tolerances of it, and terraces; seen along the axes
// and just off them, from low, from nearly straight above and from below, at
// height factors that leave the tolerance positive, zero or negative.
TEST(VisibilityMap, RaysEndedByTheHeightsAheadGiveTheLiteralMapOnAdversarialGrids) {
  struct Surface {
    const char* name;
    std::function<float(float, float)> z;
  };
  auto noise = [](float x, float y) {
    uint32_t h = uint32_t(x * 7919 + 13) * 2654435761u ^ uint32_t(y * 104729 + 7) * 2246822519u;
    h ^= h >> 15;
    h *= 2654435761u;
    return float(h >> 8) / float(1 << 24);
  };
  const Surface surfaces[] = {
      {"spikes", [&](float x, float y) { return noise(x, y) > 0.97f ? 30 * noise(y, x) : 0.1f * noise(x + 1, y); }},
      {"skimming",
       [&](float x, float y) {
         // Rises towards the viewer at about the slope of a ray at elevation
         // 20 from azimuth 30, with bumps of a few tolerances.
         const float along = 0.5f * x + 0.866f * y;
         return along * 0.364f + 0.004f * 40 * noise(x, y);
       }},
      {"terraces", [&](float x, float y) { return std::floor(std::sin(x * 0.21f) * 4 + std::cos(y * 0.17f) * 4); }},
  };
  const KernelCase views[] = {{48, 41, 1, 30, 20, 1},     {41, 48, 3, 30, 20, 2},      {45, 45, 1, 0, 25, 3},
                              {45, 45, 1, 90.01f, 10, 1}, {45, 45, 2, 180, 89.99f, 4}, {40, 52, 1, -150, -25, 2},
                              {52, 40, 1, 60, 3, 6},      {44, 44, 1, 30, 20, 0},      {44, 44, 1, 200, 35, -2},
                              {50, 50, 1, 0.01f, 40, 1}};
  for (const Surface& surface : surfaces) {
    int64_t hiddenInAll = 0, pointsInAll = 0;
    for (const KernelCase& c : views) {
      FigureRig rig;
      rig.params.stepX = rig.params.stepY = int16_t(c.step);
      rig.makeGrid(c.nx * c.step, c.ny * c.step, surface.z);
      rig.look(c.azimuth, c.elevation, c.heightFactor);
      const SurfaceGrid& g = rig.grid;
      for (RayKernel kernel : {RayKernel::OneSample, RayKernel::Fastest}) {
        VisibilityMap map;
        computeVisibilityMap(g, rig.view, c.heightFactor, map, 0, {}, kernel);
        int differ = 0, hidden = 0;
        for (int i = 1; i <= g.pointsX; ++i)
          for (int j = 1; j <= g.pointsY; ++j) {
            hidden += map.at(i, j) < 0;
            differ += map.at(i, j) != literalRayTest(g, rig.view, c.heightFactor, c.step, c.step, g.gridX[i],
                                                     g.gridY[j], scaleHeight(g.z(i, j), c.heightFactor));
          }
        EXPECT_EQ(differ, 0) << surface.name << " at " << c.azimuth << ", " << c.elevation << " h " << c.heightFactor;
        hiddenInAll += hidden;
        pointsInAll += int64_t(g.pointsX) * g.pointsY;
      }
      // Midpoints of column and row segments, as trimming tests them through
      // the prepared rays: the second end hidden, so the part shows whether
      // the midpoint was seen.
      const PreparedRays rays(g, rig.view, c.heightFactor);
      VisibilityMap ends;
      ends.stride = g.stride();
      ends.flags.assign(g.heights.size(), 1);
      int differ = 0, midpoints = 0;
      auto midpoint = [&](int i1, int j1, int i2, int j2) {
        int16_t& second = ends.flags[size_t(i2) * ends.stride + j2];
        second = -1;
        const SurfacePoint a{g.gridX[i1], g.gridY[j1], scaleHeight(g.z(i1, j1), c.heightFactor)};
        const SurfacePoint b{g.gridX[i2], g.gridY[j2], scaleHeight(g.z(i2, j2), c.heightFactor)};
        const auto part = visiblePart(rays, ends, i1, j1, i2, j2, a, b, 1);
        const float mx = float((double(a.x) + b.x) / 2), my = float((double(a.y) + b.y) / 2);
        const float mw = float((double(a.w) + b.w) / 2);
        const bool midpointSeen = part->first.x != a.x || part->first.y != a.y;
        differ += midpointSeen != (literalRayTest(g, rig.view, c.heightFactor, c.step, c.step, mx, my, mw) > 0);
        ++midpoints;
        second = 1;
      };
      for (int i = 1; i <= g.pointsX; ++i)
        for (int j = 1; j <= g.pointsY; ++j) {
          if (j < g.pointsY) midpoint(i, j, i, j + 1);
          if (i < g.pointsX) midpoint(i, j, i + 1, j);
        }
      EXPECT_EQ(differ, 0) << surface.name << " midpoints at " << c.azimuth << ", " << c.elevation;
    }
    EXPECT_GT(hiddenInAll, pointsInAll / 20) << surface.name;
    EXPECT_LT(hiddenInAll, pointsInAll - pointsInAll / 20) << surface.name;
  }
}

// The sweep of the horizon tells most points, and the ray test the rest: the
// map is the ray test's at every point, on the adversarial grids, with holes,
// on grids one or two points wide, along the axes exactly, straight down and
// from below.
TEST(VisibilityMap, SweepFirstGivesTheRayTestsMap) {
  auto noise = [](float x, float y) {
    uint32_t h = uint32_t(x * 7919 + 13) * 2654435761u ^ uint32_t(y * 104729 + 7) * 2246822519u;
    h ^= h >> 15;
    h *= 2654435761u;
    return float(h >> 8) / float(1 << 24);
  };
  const std::function<float(float, float)> surfaces[] = {
      [&](float x, float y) { return noise(x, y) > 0.97f ? 30 * noise(y, x) : 0.1f * noise(x + 1, y); },
      [](float x, float y) { return std::floor(std::sin(x * 0.21f) * 4 + std::cos(y * 0.17f) * 4); },
      [](float x, float y) {
        return std::sin(x * 0.7f) * std::cos(y * 0.45f) + float(int(x * 7 + y * 13) % 11) * 0.1f;
      },
  };
  struct Shape {
    int nx, ny;
    bool holes;
  };
  const Shape shapes[] = {{45, 38, false}, {40, 44, true}, {1, 30, false}, {30, 1, false}, {2, 40, false}};
  const KernelCase views[] = {{0, 0, 1, 30, 25, 2},  {0, 0, 1, 0, 20, 1},  {0, 0, 1, 90, 20, 1}, {0, 0, 1, 180, 30, 3},
                              {0, 0, 1, 270, 15, 1}, {0, 0, 1, 45, 10, 4}, {0, 0, 1, 30, 90, 1}, {0, 0, 1, 200, -30, 2},
                              {0, 0, 1, 135, 60, 8}, {0, 0, 1, 30, 25, -2}};
  int decidedViews = 0;
  for (const auto& z : surfaces)
    for (const Shape& shape : shapes)
      for (const KernelCase& c : views) {
        FigureRig rig;
        rig.makeGrid(shape.nx, shape.ny, z);
        SurfaceGrid& g = rig.grid;
        if (shape.holes) {
          for (int i = 3; i <= g.pointsX; i += 7)
            for (int j = 2; j <= g.pointsY; j += 5) g.z(i, j) = NAN;
          g.hasHoles = true;
        }
        rig.look(c.azimuth, c.elevation, c.heightFactor);
        VisibilityMap swept, rays;
        computeVisibilityMap(g, rig.view, c.heightFactor, swept, 0, {}, RayKernel::Fastest, MapMethod::HorizonFirst);
        computeVisibilityMap(g, rig.view, c.heightFactor, rays, 0, {}, RayKernel::Fastest, MapMethod::RaysOnly);
        int differ = 0;
        for (int i = 1; i <= g.pointsX; ++i)
          for (int j = 1; j <= g.pointsY; ++j) differ += swept.at(i, j) != rays.at(i, j);
        EXPECT_EQ(differ, 0) << shape.nx << " by " << shape.ny << (shape.holes ? " with holes" : "") << " at "
                             << c.azimuth << ", " << c.elevation;
        if (shape.nx < 10 || shape.ny < 10 || !horizonSweepApplies(g, c.heightFactor)) continue;
        SeenSegments seen;
        sweepHorizon(g, rig.view, c.heightFactor, seen, 0, SweepFinds::Points);
        int unsure = 0;
        for (int i = 1; i <= g.pointsX; ++i)
          for (int j = 1; j <= g.pointsY; ++j)
            unsure += seen.points[size_t(i) * g.stride() + j] == SeenSegments::kUnsurePoint;
        decidedViews += unsure < g.pointsX * g.pointsY / 10;
      }
  // All but the views just off an axis (where the rounding of the ray test
  // along the grid's outer lines leaves the sweep unsure of much).
  EXPECT_GE(decidedViews, 3 * 2 * 6);
}

// The progress is told once at the start, then column by column in order, up
// to the whole grid, however many threads compute the columns.
TEST_F(Bumps, ProgressIsReportedColumnByColumnInOrder) {
  for (int threads : {1, 0}) {
    int begun = 0;
    std::vector<int> columns;
    Progress progress{[&] { ++begun; },
                      [&](int i, int j, int pointsX, int pointsY) {
                        EXPECT_EQ(begun, 1);
                        EXPECT_EQ(j, rig.grid.pointsY);
                        EXPECT_EQ(pointsX, rig.grid.pointsX);
                        EXPECT_EQ(pointsY, rig.grid.pointsY);
                        columns.push_back(i);
                      }};
    computeVisibilityMap(rig.grid, rig.view, 1, rig.visibility, threads, progress);
    std::vector<int> expected(size_t(rig.grid.pointsX));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(columns, expected) << threads;
  }
}

// F10 noticed while the workers run: the stop leaves, no thread is left behind.
TEST_F(Bumps, StopKeyEndsTheMapOnEveryThreadCount) {
  for (int threads : {1, 0}) {
    StopAfter stop(3);
    rig.machine.presenter = &stop;
    EXPECT_THROW(computeVisibilityMap(rig.grid, rig.view, 1, rig.visibility, threads), platform::StopSignal);
    rig.machine.presenter = nullptr;
  }
}

// A kept path gives the part found first, without testing the midpoint again:
// here the second view would hide it.
TEST(VisiblePart, KeptPathGivesTheSamePartWithoutRayTests) {
  FigureRig rig;
  rig.makeGrid(4, 4, [](float x, float y) { return x + y; });
  rig.visibility.stride = rig.grid.stride();
  rig.visibility.flags.assign(rig.grid.heights.size(), 1);
  rig.visibility.flags[size_t(2) * rig.visibility.stride + 3] = -1;
  const SurfacePoint a{1, 1, 2}, b{1, 2, 3};
  rig.look(180, 90);  // every midpoint visible
  uint8_t path = 0;
  const auto first = visiblePart(PreparedRays(rig.grid, rig.view, 1), rig.visibility, 2, 2, 2, 3, a, b, 1, &path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first.y, 1.5f);
  EXPECT_NE(path, 0);
  rig.look(30, 30, -1);  // every inside point hidden
  const PreparedRays hiding(rig.grid, rig.view, -1);
  const SurfacePoint downA{1, 1, -2}, downB{1, 2, -3};
  EXPECT_EQ(visiblePart(hiding, rig.visibility, 2, 2, 2, 3, downA, downB, 1)->first.y, 1.0f);
  EXPECT_EQ(visiblePart(hiding, rig.visibility, 2, 2, 2, 3, downA, downB, 1, &path)->first.y, 1.5f);
  // A path kept for another number of steps is not taken for this one.
  EXPECT_EQ(visiblePart(hiding, rig.visibility, 2, 2, 2, 3, downA, downB, 2, &path)->first.y, 1.0f);
}

TEST(VisiblePart, TrimsTowardsTheVisibleEnd) {
  FigureRig rig;
  rig.makeGrid(4, 4, [](float x, float y) { return x + y; });
  rig.look(180, 90);  // every midpoint visible
  rig.visibility.stride = rig.grid.stride();
  rig.visibility.flags.assign(rig.grid.heights.size(), 1);
  const SurfacePoint a{1, 1, 2}, b{1, 2, 3};  // heights x + y, scaled by 1
  auto part = [&](int16_t fa, int16_t fb, SurfacePoint a = {1, 1, 2}, SurfacePoint b = {1, 2, 3}) {
    rig.visibility.flags[size_t(2) * rig.visibility.stride + 2] = fa;
    rig.visibility.flags[size_t(2) * rig.visibility.stride + 3] = fb;
    return visiblePart(PreparedRays(rig.grid, rig.view, rig.params.heightFactor), rig.visibility, 2, 2, 2, 3, a, b, 1);
  };
  auto same = [](SurfacePoint p, SurfacePoint q) { return p.x == q.x && p.y == q.y && p.w == q.w; };

  auto both = part(1, 1);
  ASSERT_TRUE(both);
  EXPECT_TRUE(same(both->first, a) && same(both->second, b));
  EXPECT_FALSE(part(-1, -1));
  auto swapped = part(-1, 1);  // ends exchanged: midpoint, then the visible end b
  ASSERT_TRUE(swapped);
  EXPECT_TRUE(same(swapped->first, SurfacePoint{1, 1.5f, 2.5f}));
  EXPECT_TRUE(same(swapped->second, b));

  rig.look(30, 30, -1);  // every inside point hidden: zero length at the visible end
  const SurfacePoint down{1, 1, -2};
  auto collapsed = part(1, -1, down, SurfacePoint{1, 2, -3});
  ASSERT_TRUE(collapsed);
  EXPECT_TRUE(same(collapsed->first, down) && same(collapsed->second, down));
}

// Exact trimming against a literal reference: every segment of small grids
// sampled at 1/512 of its length with the literal ray test. A sample further
// than 1/256 from a change of the reference must lie in a piece when it is
// seen and outside every piece when it is hidden. The grids hold segments
// hidden in their middles with both ends seen (behind a comb of spikes) and
// seen in their middles with both ends hidden (through the notches of a wall).
TEST(VisiblePieces, ExactTrimmingFollowsTheRayTestAlongEverySegment) {
  struct Scene {
    const char* name;
    int nx, ny;
    float azimuth, elevation, heightFactor;
    std::function<float(float, float)> z;
  };
  const Scene scenes[] = {
      {"comb", 24, 30, 10, 12, 1, [](float x, float y) { return y == 22 && int(x) % 3 == 1 ? 6.0f : 0.0f; }},
      {"notched wall", 26, 30, -15, 20, 1,
       [](float x, float y) { return y == 20 ? (int(x) % 4 == 2 ? 0.5f : 8.0f) : std::sin(x * 0.4f) * 0.5f; }},
      {"bumps", 30, 26, 30, 25, 3,
       [](float x, float y) {
         return std::sin(x * 0.7f) * std::cos(y * 0.45f) + float(int(x * 7 + y * 13) % 11) * 0.1f;
       }},
      {"from below", 26, 26, 200, -30, 2, [](float x, float y) { return std::sin(x * 0.5f) * std::cos(y * 0.4f); }},
  };
  int hiddenMiddles = 0, seenMiddles = 0;
  for (const Scene& c : scenes) {
    FigureRig rig;
    rig.makeGrid(c.nx, c.ny, c.z);
    rig.look(c.azimuth, c.elevation, c.heightFactor);
    const SurfaceGrid& g = rig.grid;
    computeVisibilityMap(g, rig.view, c.heightFactor, rig.visibility);
    const PreparedRays rays(g, rig.view, c.heightFactor);
    int wrong = 0, pieces = 0;
    std::string firstWrong;
    auto check = [&](int i1, int j1, int i2, int j2) {
      const SurfacePoint a{g.gridX[i1], g.gridY[j1], scaleHeight(g.z(i1, j1), c.heightFactor)};
      const SurfacePoint b{g.gridX[i2], g.gridY[j2], scaleHeight(g.z(i2, j2), c.heightFactor)};
      const VisiblePieces found = visiblePieces(rays, rig.visibility, i1, j1, i2, j2, a, b, Trim::Exact);
      pieces += found.count;
      const bool alongX = i1 != i2;
      auto fraction = [&](SurfacePoint m) { return alongX ? double(m.x) - a.x : double(m.y) - a.y; };
      const DenseReference reference([&](double l) {
        const float x = float(double(a.x) + l * (double(b.x) - a.x)), y = float(double(a.y) + l * (double(b.y) - a.y));
        const float w = float(double(a.w) + l * (double(b.w) - a.w));
        return literalRayTest(g, rig.view, c.heightFactor, 1, 1, x, y, w) > 0;
      });
      hiddenMiddles += reference.hiddenInTheMiddle();
      seenMiddles += reference.seenInTheMiddle();
      testing::Fractions fractions;
      for (const auto& [from, to] : found) {
        const double f = fraction(from), t = fraction(to);
        EXPECT_LE(f, t + 1e-9) << "pieces run from a to b";
        fractions.emplace_back(std::min(f, t), std::max(f, t));
      }
      const auto [count, first] = reference.disagreements(fractions);
      wrong += count;
      // The segment, its reference along it (every eighth sample) and its pieces.
      if (count > 0 && firstWrong.empty())
        firstWrong = std::to_string(i1) + "," + std::to_string(j1) + "-" + std::to_string(i2) + "," +
                     std::to_string(j2) + " at " + std::to_string(first) + ": " + reference.describe(fractions);
    };
    for (int i = 1; i <= g.pointsX; ++i)
      for (int j = 1; j < g.pointsY; ++j) check(i, j, i, j + 1);
    for (int j = 1; j <= g.pointsY; ++j)
      for (int i = 1; i < g.pointsX; ++i) check(i, j, i + 1, j);
    EXPECT_EQ(wrong, 0) << c.name << ", first " << firstWrong;
    EXPECT_GT(pieces, 0) << c.name;
  }
  EXPECT_GT(hiddenMiddles, 0);
  EXPECT_GT(seenMiddles, 0);
}

// File trimming is visiblePart's, point for point.
TEST(VisiblePieces, FileTrimmingIsTheSpecifiedPart) {
  FigureRig rig;
  rig.makeGrid(30, 26, [](float x, float y) { return std::sin(x * 0.7f) * std::cos(y * 0.45f) * 3; });
  rig.look(30, 25, 2);
  const SurfaceGrid& g = rig.grid;
  computeVisibilityMap(g, rig.view, 2, rig.visibility);
  const PreparedRays rays(g, rig.view, 2);
  int parts = 0;
  auto same = [](SurfacePoint p, SurfacePoint q) { return p.x == q.x && p.y == q.y && p.w == q.w; };
  for (int i = 1; i <= g.pointsX; ++i)
    for (int j = 1; j < g.pointsY; ++j) {
      const SurfacePoint a{g.gridX[i], g.gridY[j], scaleHeight(g.z(i, j), 2)};
      const SurfacePoint b{g.gridX[i], g.gridY[j + 1], scaleHeight(g.z(i, j + 1), 2)};
      const auto part = visiblePart(rays, rig.visibility, i, j, i, j + 1, a, b, 1);
      const VisiblePieces pieces = visiblePieces(rays, rig.visibility, i, j, i, j + 1, a, b, Trim::File, 1);
      ASSERT_EQ(pieces.count, part ? 1 : 0);
      if (part) {
        EXPECT_TRUE(same(pieces.pieces[0].first, part->first) && same(pieces.pieces[0].second, part->second));
      }
      parts += pieces.count;
    }
  EXPECT_GT(parts, 0);
}

}  // namespace
}  // namespace kolven
