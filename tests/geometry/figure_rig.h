#pragma once
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/figure_sink.h"
#include "core/parameter_set.h"
#include "data/surface_grid.h"
#include "geometry/figure_context.h"
#include "geometry/view_transform.h"
#include "output/line_data_file.h"
#include "output/screen_sink.h"
#include "platform/machine.h"
#include "support/crlf_lines.h"
#include "support/scratch_directory.h"
#include "support/surface_grids.h"

namespace kolven::testing {

// A run's worth of figure inputs filled by hand, on a fresh machine model.
struct FigureRig {
  platform::Machine machine;
  platform::ScopedMachine scope{machine};
  ParameterSet params;
  SurfaceGrid grid;
  FigureView seen;     // how the figure is seen: the rig's view
  ViewTransform view;  // its transform
  ProjectedGrid projected;
  VisibilityMap visibility;
  LineDataFile file;
  ScreenSink screen{0.75f};
  LineDataSink fileSink{file};

  FigureRig() {
    params.stepX = params.stepY = 1;
    params.contourSpacing = 1;
    params.heightFactor = 1;
    params.azimuthDeg = 180;
    params.elevationDeg = 90;
    params.reducedRateX = params.reducedRateY = 1;
    params.hiddenLine = "N";
    seen.page = {-42, 42};
  }

  // The grid as the data reader keeps it, heights from z(x, y) in grid units,
  // level steps for params.contourSpacing.
  void makeGrid(int nx, int ny, const std::function<float(float, float)>& z) {
    params.nx = int16_t(nx);
    params.ny = int16_t(ny);
    makeSurfaceGrid(params, grid, z);
  }

  void look(float azimuth, float elevation, float heightFactor = 1) {
    params.azimuthDeg = seen.azimuthDeg = azimuth;
    params.elevationDeg = seen.elevationDeg = elevation;
    params.heightFactor = seen.heightFactor = heightFactor;
    computeView(seen, grid, view, projected);
  }

  // The figure where it stands on the page; contours in real units for the top view.
  FigureContext figure(PagePlace place = PagePlace::Whole, bool realUnits = false) {
    seen.place = place;
    FigureContext f{params, grid, seen, view, projected, visibility};
    f.contourInterval = params.contourSpacing;
    f.realUnits = realUnits;
    return f;
  }
  // The screen, and the file unless only the screen is asked for.
  FigureSinks sinks(bool toFile = true) {
    if (toFile) return FigureSinks({&screen, &fileSink});
    return FigureSinks({&screen});
  }
  // The colour of the pixel the figure point (u, v) is drawn on.
  int pixelAt(double u, double v) const {
    const platform::PixelPoint at = platform::worldToPixel(machine.graphics, u, -v);
    return machine.graphics.at(int(std::lround(at.x)), int(std::lround(at.y)));
  }

  // Test cases run as processes of their own at the same time: each file gets a
  // name no other process uses.
  std::string path(const std::string& name) const {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique(name);
    unique.append("_").append(std::to_string(::getpid())).append("_").append(test ? test->name() : "none");
    return (std::filesystem::path(::testing::TempDir()) / unique).string();
  }
  ~FigureRig() {
    std::error_code ignored;
    for (const std::string& name : opened) std::filesystem::remove(path(name) + ".XY", ignored);
  }
  std::vector<std::string> opened;
  void openFile(const std::string& name = "FIGURE") {
    opened.push_back(name);
    file.create(path(name), ".XY");
    file.writeHeader("H", "", "");
  }
  // The lines after the header, CR LF kept off.
  std::vector<std::string> closeAndRead(const std::string& name = "FIGURE") {
    file.close();
    std::vector<std::string> lines = crlfFileLines(path(name) + ".XY");
    if (lines.size() >= 3) lines.erase(lines.begin(), lines.begin() + 3);
    return lines;
  }
};

}  // namespace kolven::testing
