// The cost of writing line-data files and of whole file-making runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <filesystem>
#include <fstream>

#include "core/run_failure.h"
#include "output/line_data_file.h"
#include "ridge_surface.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "run/generation_driver.h"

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
    for (int k = 0; k < 20000; ++k) {
      file.writePoint(float(k) * 0.001234f - 12.5f, -float(k) / 7.0f);
      file.writePoint(float(k) * 0.004321f, 1.0f / float(k + 1));
      file.endPolyline();
    }
    file.close();
  }
  state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(BM_WritePolylines)->Unit(benchmark::kMillisecond);

// A whole file-making run on an n by n surface: read, seven files written.
void BM_FileRun(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool hidden = state.range(1) != 0;
  const fs::path dir = benchDirectory();
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  {
    std::ofstream data("SURFACE.DAT", std::ios::binary);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) data << std::sin(i * 0.21) * std::cos(j * 0.17) * 10 + (i * j % 7) * 0.1 << ' ';
      data << "\r\n";
    }
  }
  ParameterSet p;
  p.dataFileName = "SURFACE.DAT";
  p.outputBaseName = "BENCH";
  p.nx = p.ny = int16_t(n);
  p.stepX = p.stepY = 1;
  p.normalization = "N";
  p.dbTransform = "N";
  p.heightFactor = 0.5f;
  p.azimuthDeg = 30;
  p.elevationDeg = 30;
  p.contourSpacing = 1;
  p.runMode = "S";
  p.hiddenLine = hidden ? "Y" : "N";
  p.reducedRateX = p.reducedRateY = 1;

  platform::Machine machine;
  platform::ScriptedPresenter keys;
  machine.presenter = &keys;
  platform::ScopedMachine installed(machine);
  DriverState driver;
  for (auto _ : state) {
    try {
      startRun(p, driver);
    } catch (const kolven::RunFailure& failure) {
      state.SkipWithError(failure.message.c_str());
      break;
    }
  }
  fs::current_path(previous);
}
BENCHMARK(BM_FileRun)->Args({100, 0})->Args({100, 1})->Args({200, 0})->Unit(benchmark::kMillisecond);

// The hidden-line file-making run on an n by n grid of sin(x/7) cos(y/9) with
// a ridge across it, height factor 8, azimuth and elevation 30.
void hiddenLineRun(benchmark::State& state) {
  const int n = int(state.range(0));
  const fs::path dir = benchDirectory() / ("ridge" + std::to_string(n));
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  if (!fs::exists("RIDGE.DAT")) {
    std::ofstream data("RIDGE.DAT", std::ios::binary);
    char number[32];
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const int length = std::snprintf(number, sizeof number, "%.6g ", ridgeHeight(i, j, n));
        data.write(number, length);
      }
      data << "\r\n";
    }
  }
  ParameterSet p;
  p.dataFileName = "RIDGE.DAT";
  p.outputBaseName = "RIDGE";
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

  platform::Machine machine;
  platform::ScriptedPresenter keys;
  machine.presenter = &keys;
  platform::ScopedMachine installed(machine);
  DriverState driver;
  for (auto _ : state) {
    try {
      startRun(p, driver);
    } catch (const kolven::RunFailure& failure) {
      state.SkipWithError(failure.message.c_str());
      break;
    }
  }
  fs::current_path(previous);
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
