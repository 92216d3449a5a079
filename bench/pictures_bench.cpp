// The cost of the pictures: a page of a wireframe of n by n points in each
// format, and whole hidden-line file-making runs with and without pictures.
// The target: a 2000 x 2000 run with PNGs within 2 x of the run without
// (BM_RunWithPictures/points:2000/pictures:1, its counter times_without <= 2),
// with SVG and PDF within 4 x (pictures:2, times_without <= 4). The memory
// target is measured on the program itself: a 4000 x 4000 run with --png
// passes under `prlimit --as=1000000000`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/figure_pictures.h"
#include "core/run_failure.h"
#include "output/figure_picture.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "run/generation_driver.h"
#include "support/ridge_surface.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace kolven;

fs::path benchDirectory() {
  fs::path dir = fs::temp_directory_path() / "kolven_pictures_bench";
  fs::create_directories(dir);
  return dir;
}

// The ridge surface seen from azimuth and elevation 30, every grid line a
// polyline of n points, as a wireframe hands them over.
FigurePicture wireframePicture(int n) {
  FigurePicture p;
  const double a = -std::cos(0.5236), b = std::sin(0.5236), c = -b * 0.5, d = a * 0.5, e = 0.866;
  auto at = [&](int i, int j) {
    const double x = i - n / 2.0, y = j - n / 2.0, w = ridgeHeight(i, j, n) * n / 20;
    return std::pair{a * x + b * y, c * x + d * y + e * w};
  };
  for (int i = 0; i < n; ++i)
    for (int j = 1; j < n; ++j) {
      const auto [u1, v1] = at(i, j - 1);
      const auto [u2, v2] = at(i, j);
      p.paths.add(u1, v1, u2, v2, 2);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 1; i < n; ++i) {
      const auto [u1, v1] = at(i - 1, j);
      const auto [u2, v2] = at(i, j);
      p.paths.add(u1, v1, u2, v2, 2);
    }
  p.left = p.bottom = -double(n);
  p.right = p.top = double(n);
  frameToInk(p);
  p.caption = "BENCH.XYA  wireframe";
  return p;
}

void BM_WireframePage(benchmark::State& state) {
  const int n = int(state.range(0));
  const auto format = PictureFormat(state.range(1));
  const FigurePicture picture = wireframePicture(n);
  testing::CurrentDirectory inDir(benchDirectory());
  for (auto _ : state) writeFigurePicture(picture, format, "PAGE." + std::string(pictureExtension(format)));
  state.SetItemsProcessed(state.iterations() * int64_t(picture.paths.pointCount()));
  state.counters["points"] = double(picture.paths.pointCount());
}
BENCHMARK(BM_WireframePage)
    ->ArgsProduct({{500, 2000}, {int(PictureFormat::Png), int(PictureFormat::Svg), int(PictureFormat::Pdf)}})
    ->ArgNames({"points", "format"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A hidden-line file-making run on the n by n ridge surface, its pictures
// written as a batch run writes them: none (0), PNG (1), SVG and PDF (2).
void BM_RunWithPictures(benchmark::State& state) {
  const int n = int(state.range(0));
  const int pictures = int(state.range(1));
  const fs::path dir = benchDirectory() / ("ridge" + std::to_string(n));
  fs::create_directories(dir);
  static std::set<int> written;
  if (written.insert(n).second) {
    std::ofstream data(dir / "RIDGE.DAT", std::ios::binary);
    char number[32];
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j)
        data.write(number, std::snprintf(number, sizeof number, "%.6g ", ridgeHeight(i, j, n)));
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
  p.azimuthDeg = p.elevationDeg = 30;
  p.contourSpacing = 0.25f;
  p.runMode = "S";
  p.hiddenLine = "Y";
  p.reducedRateX = p.reducedRateY = 1;
  std::vector<PictureFormat> formats;
  if (pictures == 1) formats = {PictureFormat::Png};
  if (pictures == 2) formats = {PictureFormat::Svg, PictureFormat::Pdf};

  testing::CurrentDirectory inData(dir);
  platform::Machine machine;
  platform::ScriptedPresenter keys;
  machine.presenter = &keys;
  platform::ScopedMachine installed(machine);
  LastRun driver;
  // One run: its time in seconds, or nothing when it failed.
  auto run = [&](const std::vector<PictureFormat>& asked) -> std::optional<double> {
    const auto start = std::chrono::steady_clock::now();
    FigurePictures made(asked, PictureOptions{}, p);
    RunReports reports;
    reports.figureStarts = [&](FigureKind kind) { made.figureStarts(kind); };
    reports.figureEnds = [&](const std::string& name) { return made.figureEnds(name); };
    try {
      RunOutputs outputs;
      if (made.wanted()) outputs.figureSinks.push_back(&made);
      outputs.exactForOthersBelow = figurePixels(asked, PictureOptions{});
      startRun(p, driver, reports, outputs);
    } catch (const RunFailure& failure) {
      state.SkipWithError(failure.message.c_str());
      return std::nullopt;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The same run without pictures, for the ratio the target is set in.
  std::optional<double> without;
  if (!formats.empty() && !(without = run({}))) return;
  double with = 0;
  for (auto _ : state) {
    const std::optional<double> seconds = run(formats);
    if (!seconds) break;
    with += *seconds;
  }
  if (without && state.iterations() > 0) {
    state.counters["times_without"] = with / double(state.iterations()) / *without;
    state.counters["target"] = pictures == 1 ? 2 : 4;
  }
}

BENCHMARK(BM_RunWithPictures)
    ->ArgsProduct({{400, 2000}, {0, 1, 2}})
    ->ArgNames({"points", "pictures"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
