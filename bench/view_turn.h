#pragma once
// What the live view's benchmarks share: the turn they time (36 azimuths at
// three elevations) on an n by n grid of the ridge surface, and the counters
// they report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "core/parameter_set.h"
#include "data/surface_grid.h"
#include "support/ridge_surface.h"
#include "support/surface_grids.h"

namespace kolven {

constexpr float kTurnElevations[] = {20, 35, 60};
constexpr int kTurnAzimuths = 36;  // 10 degrees apart

// Settings of an n by n grid with steps and rates of 1, and the grid of the
// ridge surface they read.
inline void makeRidgeGrid(int n, ParameterSet& p, SurfaceGrid& grid) {
  p.nx = p.ny = int16_t(n);
  p.stepX = p.stepY = 1;
  p.contourSpacing = 1;
  p.reducedRateX = p.reducedRateY = 1;
  testing::makeSurfaceGrid(p, grid, [n](float x, float y) { return float(ridgeHeight(int(x), int(y), n)); });
}

// How long f takes, in milliseconds.
template <class F>
double millisecondsOf(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The machine's CPU time so far, from /proc/stat's first line: busy (user,
// nice, system, irq, softirq) and stolen, the time a virtual machine's host
// gave to others while the machine had work. Unread where there is no
// /proc/stat.
struct CpuTimes {
  long long busy = 0, stolen = 0;
  bool read = false;
};
inline CpuTimes cpuTimes() {
  std::ifstream in("/proc/stat");
  std::string name;
  long long t[8] = {};  // user nice system idle iowait irq softirq steal
  if (!(in >> name) || name != "cpu") return {};
  for (long long& v : t)
    if (!(in >> v)) return {};
  return {t[0] + t[1] + t[2] + t[5] + t[6], t[7], true};
}

// The share of the CPU time the host took while the benchmark ran, in per
// cent, as a counter: frames need all their workers, and on a virtual
// machine they slow down by about twice that share, which tells a run the
// host disturbed from a slower build.
inline void setStolenCounter(benchmark::State& state, const CpuTimes& before) {
  const CpuTimes after = cpuTimes();
  if (!before.read || !after.read) return;
  const long long busy = after.busy - before.busy, stolen = after.stolen - before.stolen;
  if (busy + stolen > 0) state.counters["stolen_pct"] = 100.0 * double(stolen) / double(busy + stolen);
}

// The median and the 90th percentile of the times (milliseconds) as counters.
inline void setTimeCounters(benchmark::State& state, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["p90_ms"] = times[std::min(times.size() - 1, times.size() * 9 / 10)];
}

}  // namespace kolven
