#include "geometry/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolven {
namespace {

// A 4 by 3 grid with step 2 along x and distinct heights.
SurfaceGrid sampleGrid() {
  SurfaceGrid g;
  g.pointsX = 4;
  g.pointsY = 3;
  g.heights.assign(5 * 4, 0.0f);
  g.gridX = {0, 0, 2, 4, 6};
  g.gridY = {0, 0, 1, 2};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) g.z(i, j) = float(i * 10 + j) / 7.0f;
  return g;
}

FigureView angles(float a, float e, float h = 1) { return FigureView{h, a, e}; }

struct Computed {
  ViewTransform view;
  ProjectedGrid grid;
};

Computed compute(const FigureView& p, const SurfaceGrid& g = sampleGrid()) {
  Computed c;
  computeView(p, g, c.view, c.grid);
  return c;
}

TEST(ViewTransform, TopViewIsExact) {
  const SurfaceGrid g = sampleGrid();
  const Computed c = compute(angles(180, 90, 3), g);
  const ViewTransform& v = c.view;
  EXPECT_EQ(v.a, 1);
  EXPECT_EQ(v.b, 0);
  EXPECT_EQ(v.c, 0);
  EXPECT_EQ(v.d, 1);
  EXPECT_EQ(v.e, 0);
  EXPECT_EQ(v.p, 0);
  EXPECT_EQ(v.q, 0);
  EXPECT_EQ(v.r, 1);
  EXPECT_EQ(v.xc, 3);
  EXPECT_EQ(v.yc, 1);
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(c.grid.uAt(i, j), g.gridX[i] - 3);
      EXPECT_EQ(c.grid.vAt(i, j), g.gridY[j] - 1);
    }
  }
}

TEST(ViewTransform, NearlyTopViewUsesTheGeneralFormulas) {
  const SurfaceGrid g = sampleGrid();
  const Computed c = compute(angles(180, 89.999f, 1000), g);
  EXPECT_NEAR(c.view.e, 2.577e-5, 0.002e-5);
  EXPECT_NE(c.view.b, 0);
  // The height still moves v a little.
  EXPECT_GT(std::fabs(c.grid.vAt(4, 3) - (g.gridY[3] - 1)), 1e-3);
}

TEST(ViewTransform, SideViewFromAzimuth90) {
  const SurfaceGrid g = sampleGrid();
  const Computed c = compute(angles(90, 0, 2.5f), g);
  const ViewTransform& v = c.view;
  // The degree factor is a little below pi / 180, so the cosine is not 0.
  EXPECT_NEAR(v.cosA, 8.3268e-06, 0.0001e-06);
  EXPECT_EQ(v.a, -v.cosA);
  EXPECT_EQ(v.b, 1);
  EXPECT_EQ(v.c, 0);
  EXPECT_EQ(v.d, 0);
  EXPECT_EQ(v.e, 1);
  EXPECT_EQ(v.p, 1);
  EXPECT_EQ(v.r, 0);
  // v is the scaled height itself, at every point, in i-then-j order.
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(c.grid.vAt(i, j), scaleHeight(g.z(i, j), 2.5f)) << i << "," << j;
      EXPECT_NEAR(c.grid.uAt(i, j), g.gridY[j] - 1, 1e-4);
    }
  }
  EXPECT_EQ(c.grid.stride, 4);
  EXPECT_EQ(c.grid.uAt(0, 0), 0);
}

TEST(ViewTransform, TopViewFromAzimuth0IsTurnedHalfRound) {
  const Computed c = compute(angles(0, 90));
  EXPECT_EQ(c.view.a, -1);
  EXPECT_EQ(c.view.d, -1);
  EXPECT_EQ(c.view.b, 0);
}

TEST(ViewTransform, GeneralViewIsAnOrthonormalFrame) {
  for (float az : {30.0f, -30.0f, 137.5f, 271.0f}) {
    const ViewTransform v = compute(angles(az, 35)).view;
    EXPECT_NEAR(double(v.sinA), std::sin(double(az) * kDegree), 1e-7);
    EXPECT_NEAR(double(v.a) * v.a + double(v.b) * v.b, 1, 1e-6);
    EXPECT_NEAR(double(v.p) * v.p + double(v.q) * v.q + double(v.r) * v.r, 1, 1e-6);
    EXPECT_NEAR(double(v.p) * v.a + double(v.q) * v.b, 0, 1e-6);
    EXPECT_NEAR(double(v.p) * v.c + double(v.q) * v.d + double(v.r) * v.e, 0, 1e-6);
    // p, q, r is the cross product of (a, b, 0) and (c, d, e).
    EXPECT_NEAR(v.p, double(v.b) * v.e, 1e-7);
    EXPECT_NEAR(v.q, -double(v.a) * v.e, 1e-7);
    EXPECT_NEAR(v.r, double(v.a) * v.d - double(v.b) * v.c, 1e-6);
  }
}

TEST(ViewTransform, ProjectionIsRoundedOnceFromDouble) {
  ViewTransform v;
  v.a = 1.0f / 3.0f;
  v.b = 1;
  v.c = 1.0f / 3.0f;
  v.d = 1;
  v.e = 1;
  // In single precision 3 * a rounds to 1 and the sum cancels to 0.
  const float expected = float(3.0 * double(1.0f / 3.0f) - 1.0);
  ASSERT_NE(expected, 0);
  const FigurePoint full = projectPoint(v, 3, -1, 0);
  EXPECT_EQ(full.u, expected);
  EXPECT_EQ(full.v, expected);
  const FigurePoint base = projectBasePoint(v, 3, -1);
  EXPECT_EQ(base.u, expected);
  EXPECT_EQ(base.v, expected);
  // The height term joins the same sum.
  EXPECT_EQ(projectPoint(v, 3, 0, -1).v, expected);
}

// The projected grid is filled column by column on the workers with the
// products of each row taken once: it must hold, bit for bit, what
// projecting each point on its own gives. The heights nearly cancel the
// plane's part of v, so that a sum taken in another order rounds otherwise.
TEST(ViewTransform, ProjectedGridHoldsEachPointsOwnProjection) {
  SurfaceGrid g;
  g.pointsX = 300;
  g.pointsY = 211;
  g.heights.assign(size_t(g.pointsX + 1) * size_t(g.stride()), 0.0f);
  g.gridX.assign(size_t(g.pointsX) + 1, 0.0f);
  g.gridY.assign(size_t(g.pointsY) + 1, 0.0f);
  for (int i = 1; i <= g.pointsX; ++i) g.gridX[size_t(i)] = float(i - 1) * 3.7e3f + 1.1e6f;
  for (int j = 1; j <= g.pointsY; ++j) g.gridY[size_t(j)] = float(j - 1) * 1.9e3f - 0.7e6f;
  for (const FigureView& view : {angles(30, 35, 8), angles(217, -20, -2.5f), angles(300, 60, 1)})
    for (int threads : {1, 0}) {
      ViewTransform t;
      ProjectedGrid pg;
      computeView(view, g, t, pg, threads);
      for (int i = 1; i <= g.pointsX; ++i)
        for (int j = 1; j <= g.pointsY; ++j) {
          const double plane = (double(g.gridX[size_t(i)]) - t.xc) * t.c + (double(g.gridY[size_t(j)]) - t.yc) * t.d;
          g.z(i, j) = float(-plane / t.e / view.heightFactor);
        }
      computeView(view, g, t, pg, threads);
      int wrong = 0;
      for (int i = 1; i <= g.pointsX; ++i)
        for (int j = 1; j <= g.pointsY; ++j) {
          const FigurePoint p =
              projectPoint(t, g.gridX[size_t(i)], g.gridY[size_t(j)], scaleHeight(g.z(i, j), view.heightFactor));
          if (pg.uAt(i, j) != p.u || pg.vAt(i, j) != p.v) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "azimuth " << view.azimuthDeg << " threads " << threads;
    }
}

TEST(ViewTransform, ScaledHeightIsRoundedToSingle) {
  EXPECT_EQ(scaleHeight(0.1f, 3), float(double(0.1f) * 3));
  EXPECT_EQ(scaleHeight(2, -1.5f), -3);
}

}  // namespace
}  // namespace kolven
