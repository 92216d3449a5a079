// Exact trimming against a depth-buffer drawing of the same mesh: the lines a
// depth buffer shows and the pieces the trimming keeps, as pixels of a
// picture 1600 pixels on its long side. A depth buffer cuts each cell into two
// triangles along one of its diagonals, so it is drawn along each of them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_reader.h"
#include "geometry/figure_rig.h"
#include "geometry/horizon.h"
#include "geometry/visibility.h"

namespace kolven {
namespace {

using testing::FigureRig;

constexpr int kPictureSide = 1600;

enum class Diagonal { Rising, Falling };  // the cells cut from (i, j) to (i + 1, j + 1), or the other way

struct Picture {
  const SurfaceGrid& grid;
  const ViewTransform& view;
  float heightFactor;
  int width = 0, height = 0;
  double uMin = 0, vMax = 0, scale = 1;
  std::vector<double> depth, slack;  // nearest depth per pixel, and how far it may stray within the pixel

  Picture(const SurfaceGrid& g, const ViewTransform& v, float h, Diagonal cut) : grid(g), view(v), heightFactor(h) {
    double uLow = INFINITY, uHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
    for (int i = 1; i <= g.pointsX; ++i)
      for (int j = 1; j <= g.pointsY; ++j) {
        const FigurePoint f = projectPoint(v, g.gridX[i], g.gridY[j], w(i, j));
        uLow = std::min(uLow, double(f.u)), uHigh = std::max(uHigh, double(f.u));
        vLow = std::min(vLow, double(f.v)), vHigh = std::max(vHigh, double(f.v));
      }
    scale = (kPictureSide - 1) / std::max(uHigh - uLow, vHigh - vLow);
    uMin = uLow;
    vMax = vHigh;
    width = int((uHigh - uLow) * scale) + 2;
    height = int((vHigh - vLow) * scale) + 2;
    depth.assign(size_t(width) * height, -INFINITY);
    slack.assign(depth.size(), 0);
    for (int i = 1; i < g.pointsX; ++i)
      for (int j = 1; j < g.pointsY; ++j)
        if (cut == Diagonal::Rising) {
          triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
          triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        } else {
          triangle(at(i, j), at(i + 1, j), at(i, j + 1));
          triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
  }

  float w(int i, int j) const { return scaleHeight(grid.z(i, j), heightFactor); }
  // Pixel position and depth (towards the viewer) of a surface point.
  struct Point {
    double x, y, depth;
  };
  Point place(SurfacePoint s) const {
    const FigurePoint f = projectPoint(view, s.x, s.y, s.w);
    return {(f.u - uMin) * scale, (vMax - f.v) * scale,
            double(s.x) * view.p + double(s.y) * view.q + double(s.w) * view.r};
  }
  Point at(int i, int j) const { return place({grid.gridX[i], grid.gridY[j], w(i, j)}); }

  void triangle(Point a, Point b, Point c) {
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(area) < 1e-12) return;
    // Depth as a plane over the pixels: its slope says how far it changes within one.
    const double dx = ((b.depth - a.depth) * (c.y - a.y) - (c.depth - a.depth) * (b.y - a.y)) / area;
    const double dy = ((c.depth - a.depth) * (b.x - a.x) - (b.depth - a.depth) * (c.x - a.x)) / area;
    const double stray = std::fabs(dx) + std::fabs(dy);
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))),
              x1 = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))),
              y1 = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double l1 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
        const double l2 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
        const double l3 = 1 - l1 - l2;
        if (l1 < 0 || l2 < 0 || l3 < 0) continue;
        const double d = l1 * a.depth + l2 * b.depth + l3 * c.depth;
        const size_t k = size_t(y) * width + x;
        if (d > depth[k]) {
          depth[k] = d;
          slack[k] = stray;
        }
      }
  }

  // Calls pixel(k, sampleDepth) along the drawn line from s to e, four samples a pixel.
  template <class F>
  void along(SurfacePoint s, SurfacePoint e, F&& pixel) const {
    const Point a = place(s), b = place(e);
    const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * 4)));
    for (int m = 0; m <= n; ++m) {
      const double l = double(m) / n;
      const int x = int(a.x + l * (b.x - a.x)), y = int(a.y + l * (b.y - a.y));
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      pixel(size_t(y) * width + x, a.depth + l * (b.depth - a.depth));
    }
  }
};

struct Agreement {
  // Shares of the depth buffer's line pixels: those the trimming leaves out
  // and those it adds, pixel by pixel, and with no pixel of the other within
  // one pixel (a line that stops short of an outline or runs on past it).
  double missing, extra, missingNear, extraNear;
};

// The depth buffer's line pixels against the pixels of the pieces trim keeps.
Agreement compare(const FigureRig& rig, Trim trim, Diagonal cut) {
  const SurfaceGrid& g = rig.grid;
  const float h = rig.params.heightFactor;
  const Picture picture(g, rig.view, h, cut);
  VisibilityMap map;
  computeVisibilityMap(g, rig.view, h, map);
  const PreparedRays rays(g, rig.view, h);
  // Exact trimming as a wireframe takes it: from the sweep where it applies.
  const bool swept = trim == Trim::Exact && horizonSweepApplies(g, h);
  SeenSegments seen;
  if (swept) sweepHorizon(g, rig.view, h, seen);
  const SegmentNumbering number(g);
  std::vector<uint8_t> shown(picture.depth.size(), 0), kept(picture.depth.size(), 0);
  auto segment = [&](int i1, int j1, int i2, int j2, size_t index) {
    const SurfacePoint a{g.gridX[i1], g.gridY[j1], picture.w(i1, j1)};
    const SurfacePoint b{g.gridX[i2], g.gridY[j2], picture.w(i2, j2)};
    picture.along(a, b, [&](size_t k, double d) {
      if (d >= picture.depth[k] - 1.5 * picture.slack[k] - 1e-9 * (1 + std::fabs(d))) shown[k] = 1;
    });
    auto keep = [&](SurfacePoint from, SurfacePoint to) {
      picture.along(from, to, [&](size_t k, double) { kept[k] = 1; });
    };
    if (!swept) {
      for (const auto& [from, to] : visiblePieces(rays, map, i1, j1, i2, j2, a, b, trim)) keep(from, to);
      return;
    }
    const uint32_t code = seen.codes[index];
    if (code == SeenSegments::kWhole) keep(a, b);
    if (code < SeenSegments::kPartial) return;
    const SeenSegments::Partial& part = seen.partials[code - SeenSegments::kPartial];
    for (uint32_t k = 0; k < part.count; ++k)
      keep(pointAlong(a, b, seen.ends[part.first + 2 * k]), pointAlong(a, b, seen.ends[part.first + 2 * k + 1]));
  };
  for (int i = 1; i <= g.pointsX; ++i)
    for (int j = 1; j < g.pointsY; ++j) segment(i, j, i, j + 1, number.column(i, j));
  for (int j = 1; j <= g.pointsY; ++j)
    for (int i = 1; i < g.pointsX; ++i) segment(i, j, i + 1, j, number.row(i, j));
  auto near = [&](const std::vector<uint8_t>& pixels, size_t k) {
    const int x = int(k % size_t(picture.width)), y = int(k / size_t(picture.width));
    for (int yy = std::max(0, y - 1); yy <= std::min(picture.height - 1, y + 1); ++yy)
      for (int xx = std::max(0, x - 1); xx <= std::min(picture.width - 1, x + 1); ++xx)
        if (pixels[size_t(yy) * size_t(picture.width) + size_t(xx)]) return true;
    return false;
  };
  int64_t lines = 0, missing = 0, extra = 0, missingNear = 0, extraNear = 0;
  for (size_t k = 0; k < shown.size(); ++k) {
    lines += shown[k];
    missing += shown[k] && !kept[k];
    extra += kept[k] && !shown[k];
    missingNear += shown[k] && !kept[k] && !near(kept, k);
    extraNear += kept[k] && !shown[k] && !near(shown, k);
  }
  const double all = double(lines);
  return {double(missing) / all, double(extra) / all, double(missingNear) / all, double(extraNear) / all};
}

struct Example {
  const char* file;
  int16_t ny, nx;
  const char* normalization;
  const char* decibels;
  float cutoff, heightFactor, azimuth, elevation;
  double mostExtra, mostExtraFalling;
};

// Writes what was measured and checks it: exact trimming keeps a line up to the
// outline that hides it and no further, within one pixel, against the cells
// cut along the rising diagonal; pixel for pixel it misses at most 0.2 % of the
// lines there and adds at most mostExtra; along the falling diagonal it misses
// at most 0.2 % beyond a pixel and adds at most mostExtraFalling; and it misses
// less than the trimming the files keep, which stops short of outlines.
void expectAgreement(const FigureRig& rig, const std::string& name, double mostExtra, double mostExtraFalling) {
  for (Diagonal cut : {Diagonal::Rising, Diagonal::Falling}) {
    const Agreement exact = compare(rig, Trim::Exact, cut), file = compare(rig, Trim::File, cut);
    const char* along = cut == Diagonal::Rising ? "rising" : "falling";
    std::cout << name << ", cells cut along the " << along << " diagonal: exact trimming misses " << 100 * exact.missing
              << " %, adds " << 100 * exact.extra << " % (beyond a pixel " << 100 * exact.missingNear << " %, "
              << 100 * exact.extraNear << " %); file trimming misses " << 100 * file.missing << " %, adds "
              << 100 * file.extra << " % (beyond a pixel " << 100 * file.missingNear << " %, " << 100 * file.extraNear
              << " %)\n";
    EXPECT_LE(exact.missingNear, 0.002) << name << ", " << along;
    EXPECT_LT(exact.missing, file.missing) << name << ", " << along;
    if (cut == Diagonal::Rising) {
      EXPECT_LE(exact.extraNear, 0.002) << name;
      EXPECT_LE(exact.missing, 0.002) << name;
      EXPECT_LE(exact.extra, mostExtra) << name;
    } else {
      EXPECT_LE(exact.extraNear, mostExtraFalling) << name;
    }
  }
}

// The examples as their parameter files set them, and a 400 by 400 terrain.
// On the steep round lobes of APERTURE the lines of the rear lobes run almost
// along the outline of the nearer ones, and which pixels a depth buffer shows
// there depends on how it cuts the cells: its two pictures differ in 1.7 % of
// their line pixels. A point counts as hidden only once the surface ahead
// rises the hidden-line rule's tolerance above its ray, so those lines reach
// on past the outline by up to the tolerance, a pixel at most: about 0.8 % of
// the line pixels along the rising diagonal. The falling one hides more of
// the rear lobes behind the nearer ones, 2.5 % of the lines pixel for pixel
// and 0.7 % beyond a pixel. A smaller tolerance trades those pixels for as
// many missing ones, where the depth buffer's slack at an outline shows lines
// just behind it, so the rule stays the files' own and exact trimming is held
// to 1 % there.
TEST(ExactTrimming, AgreesWithADepthBufferOnTheExamplesAndATerrain) {
  const Example examples[] = {{"APERTURE.DAT", 73, 73, "MAX", "Y", -40, 25, 30, 30, 0.01, 0.01},
                              {"RIDGE.DAT", 50, 50, "N", "N", 0, 12, 20, 25, 0.002, 0.002},
                              {"COAST.DAT", 48, 64, "N", "N", 0, 0.08f, -35, 35, 0.002, 0.002}};
  for (const Example& e : examples) {
    FigureRig rig;
    rig.params.dataFileName = (std::filesystem::path(KOLVEN_SOURCE_DIR) / "examples" / e.file).string();
    rig.params.ny = e.ny;
    rig.params.nx = e.nx;
    rig.params.normalization = e.normalization;
    rig.params.dbTransform = e.decibels;
    rig.params.lowerCutoffDb = e.cutoff;
    loadSurfaceGrid(rig.params, rig.grid);
    rig.look(e.azimuth, e.elevation, e.heightFactor);
    expectAgreement(rig, e.file, e.mostExtra, e.mostExtraFalling);
  }
  FigureRig rig;
  rig.makeGrid(400, 400, [](float x, float y) {
    return 30 * std::sin(x * 0.013f) * std::cos(y * 0.017f) + 8 * std::sin(x * 0.061f + y * 0.043f) +
           3 * std::cos(x * 0.17f - y * 0.23f) + 1.5f * std::sin(x * 0.41f) * std::sin(y * 0.37f);
  });
  rig.look(30, 30, 2);
  expectAgreement(rig, "400 x 400 terrain", 0.002, 0.002);
}

}  // namespace
}  // namespace kolven
