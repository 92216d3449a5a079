// The sweep of the horizon alone over the live view's turn (36 azimuths at
// three elevations, height factor 8) on the ridge surface, on every core and
// on one thread (its work). Counters: the median and the 90th percentile
// sweep in milliseconds, the whole turn, and the share of CPU time a virtual
// machine's host took meanwhile.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/horizon.h"
#include "geometry/view_transform.h"
#include "platform/machine.h"
#include "view_turn.h"

namespace kolven {
namespace {

void sweepTurn(benchmark::State& state) {
  const int n = int(state.range(0));
  const int threads = int(state.range(1));
  const SweepFinds finds = state.range(2) ? SweepFinds::Points : SweepFinds::Segments;
  platform::Machine machine;
  platform::ScopedMachine scope{machine};
  ParameterSet p;
  SurfaceGrid grid;
  makeRidgeGrid(n, p, grid);
  std::vector<ViewTransform> views;
  for (float elevation : kTurnElevations)
    for (int k = 0; k < kTurnAzimuths; ++k) {
      ViewTransform view;
      ProjectedGrid projected;
      computeView(FigureView{8, float(10 * k), elevation}, grid, view, projected);
      views.push_back(view);
    }

  SeenSegments seen;
  std::vector<double> sweeps;
  const CpuTimes before = cpuTimes();
  for (auto _ : state) {
    double turn = 0;
    for (const ViewTransform& view : views) {
      sweeps.push_back(millisecondsOf([&] { sweepHorizon(grid, view, 8, seen, threads, finds); }));
      turn += sweeps.back();
    }
    state.SetIterationTime(turn / 1000);
  }
  setTimeCounters(state, sweeps);
  setStolenCounter(state, before);
}

BENCHMARK(sweepTurn)
    ->ArgNames({"n", "threads", "points"})
    ->ArgsProduct({{400, 1000}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolven

BENCHMARK_MAIN();
