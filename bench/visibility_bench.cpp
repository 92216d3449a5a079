// The hidden-line map, and the map with every segment's visible pieces (the
// hidden-line core of a wireframe figure, without drawing or writing), on the
// ridge surface of the whole-run benchmarks at height factor 8, azimuth and
// elevation 30, on every core and on 2 threads; and the seen pieces of every
// segment from the sweep of the horizon.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "core/ordered_work.h"
#include "geometry/horizon.h"
#include "geometry/visibility.h"
#include "platform/machine.h"
#include "support/ridge_surface.h"
#include "support/surface_grids.h"

namespace kolven {
namespace {

struct RidgeView {
  platform::Machine machine;
  ParameterSet params;
  SurfaceGrid grid;
  ViewTransform view;
  ProjectedGrid projected;

  explicit RidgeView(int n) {
    platform::ScopedMachine scope(machine);
    params.nx = params.ny = int16_t(n);
    params.stepX = params.stepY = 1;
    params.heightFactor = 8;
    params.azimuthDeg = 30;
    params.elevationDeg = 30;
    params.contourSpacing = 0.25f;
    params.reducedRateX = params.reducedRateY = 1;
    testing::makeSurfaceGrid(params, grid, [n](float x, float y) { return float(ridgeHeight(int(x), int(y), n)); });
    computeView(FigureView{params.heightFactor, params.azimuthDeg, params.elevationDeg}, grid, view, projected);
  }
};

RidgeView& ridge(int n) {
  static std::map<int, std::unique_ptr<RidgeView>> made;
  auto& view = made[n];
  if (!view) view = std::make_unique<RidgeView>(n);
  return *view;
}

// Arguments: grid points per side, threads (0: every core), method (0 the
// sweep first, 1 the ray test at every point).
void hiddenLineMap(benchmark::State& state) {
  RidgeView& r = ridge(int(state.range(0)));
  platform::ScopedMachine scope(r.machine);
  VisibilityMap map;
  const MapMethod method = state.range(2) ? MapMethod::RaysOnly : MapMethod::HorizonFirst;
  for (auto _ : state) {
    computeVisibilityMap(r.grid, r.view, r.params.heightFactor, map, int(state.range(1)), {}, RayKernel::Fastest,
                         method);
    benchmark::DoNotOptimize(map.flags.data());
  }
}
BENCHMARK(hiddenLineMap)
    ->ArgsProduct({{100, 200, 400, 1000, 4000}, {0, 2}, {0, 1}})
    ->ArgNames({"points", "threads", "rays_only"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sweep's share of the map: the points it tells for certain, and the
// fraction it leaves to the ray test.
void horizonPoints(benchmark::State& state) {
  RidgeView& r = ridge(int(state.range(0)));
  platform::ScopedMachine scope(r.machine);
  SeenSegments seen;
  for (auto _ : state) {
    sweepHorizon(r.grid, r.view, r.params.heightFactor, seen, 0, SweepFinds::Points);
    benchmark::DoNotOptimize(seen.points.data());
  }
  double unsure = 0;
  for (int i = 1; i <= r.grid.pointsX; ++i)
    for (int j = 1; j <= r.grid.pointsY; ++j)
      unsure += seen.points[size_t(i) * r.grid.stride() + j] == SeenSegments::kUnsurePoint;
  state.counters["unsure"] = unsure / (double(r.grid.pointsX) * r.grid.pointsY);
}
BENCHMARK(horizonPoints)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: grid points per side, threads, trimming (0 as the files keep it, 1 exact).
void hiddenLineSegments(benchmark::State& state) {
  RidgeView& r = ridge(int(state.range(0)));
  platform::ScopedMachine scope(r.machine);
  const int threads = workerCount(int(state.range(1)));
  const Trim trim = state.range(2) ? Trim::Exact : Trim::File;
  const SurfaceGrid& g = r.grid;
  const float h = r.params.heightFactor;
  VisibilityMap map;
  int64_t pieces = 0;
  for (auto _ : state) {
    const PreparedRays rays(g, r.view, h, threads);
    computeVisibilityMap(rays, map, threads);
    std::vector<int64_t> found(size_t(g.pointsX) + 1, 0);
    auto point = [&](int i, int j) { return SurfacePoint{g.gridX[i], g.gridY[j], scaleHeight(g.z(i, j), h)}; };
    runInOrder(
        g.pointsX, threads, g.pointsX,
        [&](int item, int) {
          const int i = item + 1;
          for (int j = 1; j <= g.pointsY; ++j) {
            if (j < g.pointsY)
              found[size_t(i)] += visiblePieces(rays, map, i, j, i, j + 1, point(i, j), point(i, j + 1), trim).count;
            if (i < g.pointsX)
              found[size_t(i)] += visiblePieces(rays, map, i, j, i + 1, j, point(i, j), point(i + 1, j), trim).count;
          }
        },
        [](int, int) {});
    pieces = 0;
    for (int64_t f : found) pieces += f;
  }
  state.counters["pieces"] = benchmark::Counter(double(pieces));
}
BENCHMARK(hiddenLineSegments)
    ->ArgsProduct({{100, 200, 400, 1000}, {0, 2}, {0, 1}})
    ->ArgNames({"points", "threads", "exact"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The seen pieces of every segment by the sweep of the horizon, which
// needs no map. Arguments: grid points per side, threads.
void horizonSweep(benchmark::State& state) {
  RidgeView& r = ridge(int(state.range(0)));
  platform::ScopedMachine scope(r.machine);
  SeenSegments seen;
  for (auto _ : state) {
    sweepHorizon(r.grid, r.view, r.params.heightFactor, seen, int(state.range(1)));
    benchmark::DoNotOptimize(seen.codes.data());
  }
  state.counters["partial"] = benchmark::Counter(double(seen.partials.size()));
}
BENCHMARK(horizonSweep)
    ->ArgsProduct({{100, 200, 400, 1000, 4000}, {0, 2, 1}})
    ->ArgNames({"points", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kolven

BENCHMARK_MAIN();
