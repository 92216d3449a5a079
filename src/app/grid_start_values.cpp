#include "app/grid_start_values.h"

#include <cfloat>
#include <cmath>

#include "core/setting_choices.h"
#include "data/data_reader.h"
#include "data/grid_file.h"
#include "data/surface_grid.h"
#include "platform/files.h"

namespace kolven {

namespace {

// The largest of 1, 2 and 5 times a power of ten that is at most x (x > 0).
float roundDown(double x) {
  const double power = std::pow(10.0, std::floor(std::log10(x)));
  const double mantissa = x / power;
  return float((mantissa >= 5 ? 5 : mantissa >= 2 ? 2 : 1) * power);
}

// The name as the directory holds its last part.
std::string ownNameOnDisk(const std::string& name) {
  const std::string host = platform::hostPath(name);
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

}  // namespace

void gridStartValues(const std::string& grid, ParameterSet& p) {
  p.dataFileName = grid;
  const std::string own = ownNameOnDisk(splitGridFileName(grid).file);
  p.outputBaseName = own.substr(0, own.find('.'));
  p.stepX = p.stepY = 1;
  p.normalization = kNo;
  p.dbTransform = kNo;
  p.heightFactor = 1;
  p.azimuthDeg = 30;
  p.elevationDeg = 30;
  p.contourSpacing = 1;
  p.runMode = kFilesText;
  p.hiddenLine = kYes;
}

void fitViewToHeights(ParameterSet& p, bool heightFactor, bool contourSpace) {
  // Settings no run can go with are the run's to refuse.
  if ((!heightFactor && !contourSpace) || p.nx < 1 || p.ny < 1 || p.stepX < 1 || p.stepY < 1) return;
  // Read with a contour space that makes no level, so that no count of levels
  // refuses the reading; the heights are those the figures will use.
  ParameterSet reading = p;
  reading.contourSpacing = FLT_MAX;
  setRemainders(reading);
  SurfaceGrid grid;
  loadSurfaceGrid(reading, grid);
  double lowest = INFINITY, highest = -INFINITY;
  for (int i = 1; i <= grid.pointsX; ++i)
    for (int j = 1; j <= grid.pointsY; ++j) {
      const float z = grid.z(i, j);
      if (std::isnan(z)) continue;
      lowest = std::fmin(lowest, z);
      highest = std::fmax(highest, z);
    }
  const double span = highest - lowest;
  if (!(span > 0) || !std::isfinite(span)) return;
  const double longSide = std::fmax(grid.gridX[size_t(grid.pointsX)], grid.gridY[size_t(grid.pointsY)]);
  const float factor = longSide > 0 ? roundDown(longSide / 3 / span) : 0;
  // Decibels over the cut-off are heights from -1 to 0, their contour space in decibels.
  const double spaceSpan = heightScaleOf(p) == HeightScale::DecibelsToCutoff ? span * std::fabs(p.lowerCutoffDb) : span;
  const float space = roundDown(spaceSpan / 15);
  if (heightFactor && std::isfinite(factor) && factor > 0) p.heightFactor = factor;
  if (contourSpace && std::isfinite(space) && space > 0) p.contourSpacing = space;
}

}  // namespace kolven
