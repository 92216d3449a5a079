// The live view's frame: from a new angle to the finished screen (the sweep
// of the horizon and the pixels of the wireframe), over a turn of 36 azimuths
// at three elevations, on every core and on 2 threads. Counters: the median
// and the 90th percentile frame in milliseconds, and the share of CPU time a
// virtual machine's host took meanwhile.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/machine.h"
#include "view/view_frame.h"
#include "view_turn.h"

namespace kolven {
namespace {

void viewFrames(benchmark::State& state) {
  const int n = int(state.range(0));
  const int threads = int(state.range(1));
  platform::Machine machine;
  platform::ScopedMachine scope{machine};
  ViewSurface surface;
  surface.params.hiddenLine = "Y";
  makeRidgeGrid(n, surface.params, surface.grid);
  sizeViewTables(surface);

  ViewState view;
  view.hiddenRemoved = true;
  std::vector<double> frames;
  const CpuTimes before = cpuTimes();
  for (auto _ : state) {
    for (float elevation : kTurnElevations)
      for (int k = 0; k < kTurnAzimuths; ++k) {
        view.now = {float(10 * k), elevation, 8};
        frames.push_back(millisecondsOf([&] { drawViewFrame(surface, view, threads); }));
        state.SetIterationTime(frames.back() / 1000);
      }
  }
  state.counters["frames"] = double(frames.size());
  setTimeCounters(state, frames);
  setStolenCounter(state, before);
}

BENCHMARK(viewFrames)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{100, 200, 400, 1000}, {0, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolven

BENCHMARK_MAIN();
