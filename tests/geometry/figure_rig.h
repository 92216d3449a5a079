#pragma once
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/parameter_set.h"
#include "data/surface_grid.h"
#include "geometry/figure_context.h"
#include "geometry/view_transform.h"
#include "output/line_data_file.h"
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
  ViewTransform view;
  ProjectedGrid projected;
  PlotWindow window;
  VisibilityMap visibility;
  LineDataFile file;

  FigureRig() {
    params.stepX = params.stepY = 1;
    params.contourSpacing = 1;
    params.heightFactor = 1;
    params.azimuthDeg = 180;
    params.elevationDeg = 90;
    params.reducedRateX = params.reducedRateY = 1;
    params.hiddenLine = "N";
    window.W = -42;
    window.U = 42;
  }

  // The grid as the data reader keeps it, heights from z(x, y) in grid units,
  // level steps for params.contourSpacing.
  void makeGrid(int nx, int ny, const std::function<float(float, float)>& z) {
    params.nx = int16_t(nx);
    params.ny = int16_t(ny);
    makeSurfaceGrid(params, grid, z);
  }

  void look(float azimuth, float elevation, float heightFactor = 1) {
    params.azimuthDeg = azimuth;
    params.elevationDeg = elevation;
    params.heightFactor = heightFactor;
    computeView(params, grid, view, projected);
  }

  FigureContext figure(FigureKind kind, bool overview, bool toFile = true) {
    FigureContext f{params, grid, view, projected, window, visibility, kind, overview};
    f.contourInterval = params.contourSpacing;
    if (toFile) f.file = &file;
    return f;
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
