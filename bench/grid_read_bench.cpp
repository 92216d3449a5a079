// Reading grid files into the run's grid: a 4000 x 4000 float32 GeoTIFF and
// .npy against the same numbers as text, and a hidden-line file-making run
// from a grid file against the same run from the text form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "core/run_failure.h"
#include "data/data_reader.h"
#include "data/grid_file.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "run/generation_driver.h"
#include "support/grid_files.h"
#include "support/ridge_surface.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace kolven;

// The ridge surface of n x n points in the named file (made once per process).
fs::path gridFile(int n, const std::string& name) {
  // The file names are the same at every size, so each n has a directory of its own.
  const fs::path dir = fs::temp_directory_path() / ("kolven_grid_bench" + std::to_string(n));
  fs::create_directories(dir);
  static std::set<std::string> made;
  const fs::path file = dir / name;
  // insert reports true only the first time this process sees the path. The library may call a
  // benchmark function several times while it settles the iteration count, and the later calls
  // find the file made; one left by an earlier process is written anew.
  if (made.insert(file.string()).second) {
    const testing::Grid g = testing::makeGrid(n, n, [n](int c, int r) { return ridgeHeight(c, r, n); });
    const std::string extension = file.extension().string();
    // The extension picks the writer and must match in upper case; for another extension the path
    // is returned with nothing written.
    if (extension == ".TIF") testing::writeRaster(file, "GTiff", g);
    if (extension == ".NPY") testing::writeNpy(file, g, "<f4", false);
    if (extension == ".DAT") testing::writeTextData(file, g);
  }
  return file;
}

ParameterSet settings(int n, const fs::path& data) {
  ParameterSet p;
  p.dataFileName = data.string();
  // Output goes beside the data, so the three whole-run benchmarks at one n share the base name
  // BENCH.
  p.outputBaseName = (data.parent_path() / "BENCH").string();
  p.nx = p.ny = int16_t(n);
  p.stepX = p.stepY = 1;
  p.normalization = "N";
  p.dbTransform = "N";
  p.heightFactor = 8;
  p.azimuthDeg = 30;
  p.elevationDeg = 30;
  p.contourSpacing = 0.25f;
  p.runMode = "S";
  p.hiddenLine = "Y";
  p.reducedRateX = p.reducedRateY = 1;
  return p;
}

// Members are built in the order declared and destroyed in reverse: installed goes first, then the
// machine, and last the presenter that the machine points to. Keep this order.
struct OnMachine {
  OnMachine() { machine.presenter = &keys; }
  platform::ScriptedPresenter keys;
  platform::Machine machine;
  platform::ScopedMachine installed{machine};
};

// Reading alone: the file opened, read into the grid, the extremes recorded.
void readInto(benchmark::State& state, const char* name) {
  const int n = int(state.range(0));
  // gridFile may have to write 4000 x 4000 heights; called before the loop, it stays out of the
  // timing.
  const ParameterSet p = settings(n, gridFile(n, name));
  OnMachine on;
  SurfaceGrid grid;
  for (auto _ : state) {
    try {
      loadSurfaceGrid(p, grid);
    } catch (const RunFailure& failure) {
      // SkipWithError does not leave the loop by itself, hence the break; the benchmark is then
      // reported as an error instead of a time.
      state.SkipWithError(failure.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(grid.recordedMax);
  }
  // Counted in heights, 16 million a pass at n = 4000, so the rates compare across formats and
  // sizes.
  state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}
void BM_ReadGeoTiff(benchmark::State& state) { readInto(state, "RIDGE.TIF"); }
void BM_ReadNpy(benchmark::State& state) { readInto(state, "RIDGE.NPY"); }
void BM_ReadText(benchmark::State& state) { readInto(state, "RIDGE.DAT"); }
BENCHMARK(BM_ReadGeoTiff)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadNpy)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadText)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole hidden-line file-making run, seven files written.
void runFrom(benchmark::State& state, const char* name) {
  const int n = int(state.range(0));
  ParameterSet p = settings(n, gridFile(n, name));
  OnMachine on;
  // One driver serves all passes: each run is handed the same object as the run before it.
  LastRun driver;
  for (auto _ : state) {
    try {
      startRun(p, driver);
    } catch (const RunFailure& failure) {
      state.SkipWithError(failure.message.c_str());
      break;
    }
  }
}
void BM_HiddenLineRunFromNpy(benchmark::State& state) { runFrom(state, "RIDGE.NPY"); }
void BM_HiddenLineRunFromGeoTiff(benchmark::State& state) { runFrom(state, "RIDGE.TIF"); }
void BM_HiddenLineRunFromText(benchmark::State& state) { runFrom(state, "RIDGE.DAT"); }
BENCHMARK(BM_HiddenLineRunFromNpy)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HiddenLineRunFromGeoTiff)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HiddenLineRunFromText)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
