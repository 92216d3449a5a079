// Hidden-line map, contour walk and line-data writing on grids of the sizes a
// user throws at the program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "contour/contour_generator.h"
#include "core/screen_layout.h"
#include "geometry/figure_context.h"
#include "geometry/visibility.h"
#include "geometry/wireframe.h"
#include "output/line_data_file.h"
#include "output/screen_sink.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/ridge_surface.h"
#include "support/surface_grids.h"

namespace kolven {
namespace {

struct Scene {
  platform::Machine machine;
  platform::ScopedMachine scope{machine};
  ParameterSet params;
  SurfaceGrid grid;
  FigureView view;
  ViewTransform transform;
  ProjectedGrid projected;
  PlotWindow window;
  VisibilityMap visibility;
  ScreenSink screen{0.75f};

  // Smooth hills between about -9.5 and 10.5: with spacing 1 the levels 0..10
  // and -1..-9, twenty in all.
  explicit Scene(int n) {
    params.nx = params.ny = int16_t(n);
    params.stepX = params.stepY = 1;
    params.heightFactor = 1;
    params.azimuthDeg = 30;
    params.elevationDeg = 30;
    params.contourSpacing = 1;
    params.reducedRateX = params.reducedRateY = 1;
    params.hiddenLine = "N";
    view = FigureView{1, 30, 30};
    const double scale = 2000.0 / n;
    testing::makeSurfaceGrid(params, grid, [scale](float x, float y) {
      return float(10 * std::sin(x * scale * 0.003) * std::cos(y * scale * 0.004) + 0.5);
    });
    computeView(view, grid, transform, projected);
    computePlotWindow(params.nx, view, window);
    view.page = pageSquare(window);
  }

  // The surface of the whole-run benchmark: sin(x/7) cos(y/9) with a ridge
  // across it, seen at height factor 8.
  void useRidge() {
    const int n = grid.pointsX;
    testing::makeSurfaceGrid(params, grid, [n](float x, float y) { return float(ridgeHeight(int(x), int(y), n)); });
    view.heightFactor = 8;
    computeView(view, grid, transform, projected);
  }

  FigureContext figure(int threads) {
    FigureContext f{params, grid, view, transform, projected, visibility};
    f.contourInterval = params.contourSpacing;
    f.threads = threads;
    return f;
  }
  // The screen, and the file when there is one.
  FigureSinks sinks(LineDataSink* file) {
    if (file) return FigureSinks({&screen, file});
    return FigureSinks({&screen});
  }
};

std::string scratch(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kolven_bench_") + name)).string();
}

// Arguments: grid points per side, threads (0: every core); the counts between
// show how the map scales with the threads given to it.
// The hills at 20 times their height: a fair share of the grid lies hidden.
void visibilityMap(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  constexpr float kHeightFactor = 20;
  for (auto _ : state) {
    computeVisibilityMap(scene.grid, scene.transform, kHeightFactor, scene.visibility, int(state.range(1)));
    benchmark::DoNotOptimize(scene.visibility.flags.data());
  }
  int64_t hidden = 0;
  for (int16_t f : scene.visibility.flags) hidden += f < 0;
  state.counters["hidden"] = benchmark::Counter(double(hidden) / (double(scene.grid.pointsX) * scene.grid.pointsY));
}
BENCHMARK(visibilityMap)
    ->ArgsProduct({{100, 200, 400}, {1, 4, 8, 12, 0}})
    ->ArgNames({"points", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The map of the whole-run surface at 1000 by 1000; threads 0 uses every core;
// kernel 0 tests one sample at a time, 1 several at once where it can.
void ridgeMap(benchmark::State& state) {
  static Scene scene(1000);
  static const bool ridge = (scene.useRidge(), true);
  benchmark::DoNotOptimize(ridge);
  for (auto _ : state) {
    computeVisibilityMap(scene.grid, scene.transform, scene.view.heightFactor, scene.visibility, int(state.range(0)),
                         {}, state.range(1) ? RayKernel::Fastest : RayKernel::OneSample);
    benchmark::DoNotOptimize(scene.visibility.flags.data());
  }
}
BENCHMARK(ridgeMap)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "kernel"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Segments computed and drawn on the screen model, nothing written.
void contoursOnScreen(benchmark::State& state) {
  static Scene scene(2000);
  FigureSinks sinks = scene.sinks(nullptr);
  for (auto _ : state) generateContours(scene.figure(int(state.range(0))), sinks);
}
BENCHMARK(contoursOnScreen)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// ridgeSpacing: the whole-run surface with its contours that far apart (0.25
// in the run: thousands of contour lines, where the hills have twenty).
void writeFigure(benchmark::State& state, int n, bool contours, float ridgeSpacing = 0) {
  Scene scene(n);
  if (ridgeSpacing > 0) {
    // The grid's level steps and the figure's interval come from the spacing.
    scene.params.contourSpacing = ridgeSpacing;
    scene.useRidge();
  }
  const std::string base = scratch(contours ? "contours" : "wireframe");
  int64_t lines = 0;
  for (auto _ : state) {
    LineDataFile file;
    file.create(base, ".XY");
    file.writeHeader(plotRangeLine(scene.window), "", "");
    LineDataSink sink(file);
    FigureSinks sinks = scene.sinks(&sink);
    if (contours)
      generateContours(scene.figure(0), sinks);
    else
      drawWireframe(scene.figure(0), sinks);
    file.close();
    lines += file.lineCount();
  }
  std::remove(platform::hostPath(base + ".XY").c_str());
  state.counters["lines"] = benchmark::Counter(double(lines) / double(state.iterations()));
  state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}

void contoursToFile(benchmark::State& state) { writeFigure(state, 2000, true); }
BENCHMARK(contoursToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// At 1000 and 4000 points a side the time should grow with the points, 16
// times; at 5 hundredths a cell is crossed by about two levels.
void ridgeContoursToFile(benchmark::State& state) {
  writeFigure(state, int(state.range(0)), true, float(state.range(1)) / 100);
}
BENCHMARK(ridgeContoursToFile)
    ->Args({1000, 25})
    ->Args({4000, 25})
    ->Args({4000, 5})
    ->ArgNames({"points", "spacing_hundredths"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void wireframeToFile(benchmark::State& state) { writeFigure(state, 1000, false); }
BENCHMARK(wireframeToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hidden-line wireframe of the whole-run surface alone at 1000 by 1000,
// its map made once before:
// trimming, line building and writing.
void hiddenWireframeToFile(benchmark::State& state) {
  Scene scene(1000);
  scene.useRidge();
  scene.params.hiddenLine = "Y";
  computeVisibilityMap(scene.grid, scene.transform, scene.view.heightFactor, scene.visibility, 0);
  computeView(scene.view, scene.grid, scene.transform, scene.projected);
  const std::string base = scratch("hidden_wireframe");
  int64_t lines = 0;
  for (auto _ : state) {
    LineDataFile file;
    file.create(base, ".XY");
    file.writeHeader(plotRangeLine(scene.window), "", "");
    LineDataSink sink(file);
    FigureSinks sinks = scene.sinks(&sink);
    drawWireframe(scene.figure(0), sinks);
    file.close();
    lines += file.lineCount();
  }
  std::remove(platform::hostPath(base + ".XY").c_str());
  state.counters["lines"] = benchmark::Counter(double(lines) / double(state.iterations()));
}
BENCHMARK(hiddenWireframeToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolven

BENCHMARK_MAIN();
