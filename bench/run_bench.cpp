// The cost of writing line-data files and of whole file-making runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/run_failure.h"
#include "output/line_data_file.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "run/generation_driver.h"
#include "support/ridge_surface.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace kolven;

fs::path benchDirectory() {
  fs::path dir = fs::temp_directory_path() / "kolven_run_bench";
  fs::create_directories(dir);
  return dir;
}

void BM_WritePolylines(benchmark::State& state) {
  const std::string base = (benchDirectory() / "POINTS").string();
  for (auto _ : state) {
    LineDataFile file;
    file.create(base, ".XYA");
    file.writeHeader(" xmin=-42,xmax=42,ymin=-42,ymax=42", "", "");
    PointLines lines;
    for (int k = 0; k < 20000; ++k)
      lines.segment(float(k) * 0.001234f - 12.5f, -float(k) / 7.0f, float(k) * 0.004321f, 1.0f / float(k + 1));
    file.append(lines);
    file.close();
  }
  state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(BM_WritePolylines)->Unit(benchmark::kMillisecond);

// The settings both whole-run benchmarks share: an n by n grid, steps of 1, no
// conditioning, a file-making run.
ParameterSet fileRunSettings(int n, const char* dataFile, const char* baseName) {
  ParameterSet p;
  p.dataFileName = dataFile;
  p.outputBaseName = baseName;
  p.nx = p.ny = int16_t(n);
  p.stepX = p.stepY = 1;
  p.normalization = "N";
  p.dbTransform = "N";
  p.azimuthDeg = 30;
  p.elevationDeg = 30;
  p.runMode = "S";
  p.reducedRateX = p.reducedRateY = 1;
  return p;
}

// Whole runs on the machine in memory, in the directory that holds the data.
void runRepeatedly(benchmark::State& state, const fs::path& dir, ParameterSet& p) {
  testing::CurrentDirectory inData(dir);
  platform::Machine machine;
  platform::ScriptedPresenter keys;
  machine.presenter = &keys;
  platform::ScopedMachine installed(machine);
  LastRun driver;
  for (auto _ : state) {
    try {
      startRun(p, driver);
    } catch (const kolven::RunFailure& failure) {
      state.SkipWithError(failure.message.c_str());
      break;
    }
  }
}

// A whole file-making run on an n by n surface: read, seven files written.
void BM_FileRun(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool hidden = state.range(1) != 0;
  const fs::path dir = benchDirectory();
  {
    std::ofstream data(dir / "SURFACE.DAT", std::ios::binary);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) data << std::sin(i * 0.21) * std::cos(j * 0.17) * 10 + (i * j % 7) * 0.1 << ' ';
      data << "\r\n";
    }
  }
  ParameterSet p = fileRunSettings(n, "SURFACE.DAT", "BENCH");
  p.heightFactor = 0.5f;
  p.contourSpacing = 1;
  p.hiddenLine = hidden ? "Y" : "N";
  runRepeatedly(state, dir, p);
}
BENCHMARK(BM_FileRun)->Args({100, 0})->Args({100, 1})->Args({200, 0})->Unit(benchmark::kMillisecond);

// The hidden-line file-making run on an n by n grid of sin(x/7) cos(y/9) with
// a ridge across it, height factor 8, azimuth and elevation 30.
void hiddenLineRun(benchmark::State& state) {
  const int n = int(state.range(0));
  const fs::path dir = benchDirectory() / ("ridge" + std::to_string(n));
  fs::create_directories(dir);
  // Written anew by each benchmark process: a file left by an older build
  // may hold another surface.
  static std::set<int> written;
  if (written.insert(n).second) {
    std::ofstream data(dir / "RIDGE.DAT", std::ios::binary);
    char number[32];
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const int length = std::snprintf(number, sizeof number, "%.6g ", ridgeHeight(i, j, n));
        data.write(number, length);
      }
      data << "\r\n";
    }
  }
  ParameterSet p = fileRunSettings(n, "RIDGE.DAT", "RIDGE");
  p.heightFactor = 8;
  p.contourSpacing = 0.25f;
  p.hiddenLine = "Y";
  runRepeatedly(state, dir, p);
}
BENCHMARK(hiddenLineRun)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(2000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
