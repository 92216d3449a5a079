#pragma once
#include <memory>
#include <string>

#include "data/grid_file.h"

namespace kolven {

// A raster GDAL reads: band 1 or the one the name selects, or for a file of
// several variables (netCDF) the one it names or the first 2-D one. GDAL's
// no-data value and NaN are holes; a stored scale and offset are applied. A
// north-up raster's top row is its last row here, so that Y grows north.
std::unique_ptr<GridSource> openRasterSource(const std::string& name, const GridFileName& parts);

}  // namespace kolven
