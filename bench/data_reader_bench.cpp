// Reading a large data file and projecting its grid: the two steps of a run's
// start that grow with nx * ny.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/parameter_set.h"
#include "data/data_reader.h"
#include "data/kept_heights.h"
#include "geometry/view_transform.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "support/surface_grids.h"

namespace {

namespace fs = std::filesystem;
using namespace kolven;

// The benchmarks here differ only in n and the data file; the other settings stay fixed. n is an
// int16_t that the callers narrow to, so a size above 32767 would not fit.
ParameterSet settingsFor(int16_t n, const std::string& file) {
  ParameterSet p;
  p.dataFileName = file;
  p.nx = n;
  p.ny = n;
  p.stepX = 1;
  p.stepY = 1;
  p.normalization = "MAX";
  p.dbTransform = "Y";
  p.lowerCutoffDb = 40;
  p.contourSpacing = 5;
  p.azimuthDeg = 30;
  p.elevationDeg = 30;
  p.heightFactor = 20;
  return p;
}

// n columns of n values, ten to a CR LF line, as measuring programs write them.
std::string writeDataFile(int n) {
  const fs::path file = fs::temp_directory_path() / ("kolven_bench_" + std::to_string(n) + ".DAT");
  // Binary mode keeps the CR LF pairs as written; text mode on Windows would put a second CR
  // before each LF.
  std::ofstream out(file, std::ios::binary);
  long k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j, ++k) {
      // Heights run from 1/997 (i = j = 0) to at most 10007/997, about 10.04, so none is zero or
      // negative. The int sum fits at these sizes: 1023 * (7919 + 104729) is about 115 million.
      out << (1 + (i * 7919 + j * 104729) % 10007) / 997.0;
      out << ((k % 10 == 9) ? "\r\n" : " ");
    }
  }
  return file.string();
}

void BM_LoadSurfaceGrid(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string file = writeDataFile(n);
  platform::Machine m;
  platform::ScopedMachine scope(m);
  const ParameterSet p = settingsFor(int16_t(n), file);
  SurfaceGrid grid;
  for (auto _ : state) {
    loadSurfaceGrid(p, grid);
    benchmark::DoNotOptimize(grid.heights.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(file)));
  fs::remove(file);
}
BENCHMARK(BM_LoadSurfaceGrid)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// The reading alone, in pieces on the given number of threads (0: every core).
void BM_ReadKeptHeights(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string file = writeDataFile(n);
  platform::Machine m;
  platform::ScopedMachine scope(m);
  const ParameterSet p = settingsFor(int16_t(n), file);
  SurfaceGrid grid;
  // Done once outside the loop, so the timing holds the opening and reading but not this
  // preparation.
  prepareSurfaceGrid(p, grid);
  for (auto _ : state) {
    platform::FileReader reader;
    reader.open(file);
    readKeptHeights(p, reader, grid, {int(state.range(1))});
    benchmark::DoNotOptimize(grid.heights.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(file)));
  fs::remove(file);
}
// Wall-clock time, since the main thread's CPU time would leave out work done on other threads.
BENCHMARK(BM_ReadKeptHeights)->Args({1024, 1})->Args({1024, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeView(benchmark::State& state) {
  const int n = int(state.range(0));
  ParameterSet p = settingsFor(int16_t(n), "");
  SurfaceGrid grid;
  // A flat surface at 0.5, made in memory: no data file is written or read, and the loop times
  // computeView alone.
  testing::makeSurfaceGrid(p, grid, [](float, float) { return 0.5f; });
  const FigureView seen{p.heightFactor, p.azimuthDeg, p.elevationDeg};
  ViewTransform view;
  ProjectedGrid projected;
  for (auto _ : state) {
    computeView(seen, grid, view, projected);
    benchmark::DoNotOptimize(projected.u.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}
BENCHMARK(BM_ComputeView)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
