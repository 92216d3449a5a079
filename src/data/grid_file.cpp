#include "data/grid_file.h"

#include <array>
#include <cmath>

#include "core/failure_messages.h"
#include "core/file_names.h"
#include "core/text_case.h"
#include "data/data_reader.h"
#include "data/kept_heights.h"
#include "data/npy_grid.h"
#include "data/raster_grid.h"
#include "data/table_grid.h"
#include "platform/files.h"

namespace kolven {

namespace {

// The extensions read through GDAL: GeoTIFF, netCDF (and GMT's .grd), ESRI
// ASCII grids, SRTM tiles, Erdas Imagine, ESRI .bil, DTED, PNG height maps,
// and a GDAL virtual raster, through which any other raster GDAL reads
// (gdal_translate -of VRT) can be given.
constexpr std::array kRasterExtensions{"TIF", "TIFF", "NC",  "NC4", "CDF", "GRD", "ASC", "HGT",
                                       "IMG", "BIL",  "DT0", "DT1", "DT2", "PNG", "VRT"};

// Where the last part of a name starts: after its last separator, or after
// a drive letter.
size_t lastPartStart(std::string_view name) {
  const size_t separator = platform::lastSeparator(name);
  if (separator != std::string_view::npos) return separator + 1;
  const bool drive = name.size() >= 2 && name[1] == ':' && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z');
  return drive ? 2 : 0;
}

// The extension of the file part, in upper case ("" without one).
std::string extensionOf(std::string_view file) {
  file = trimTrailingBlanks(file);
  const std::string_view last = file.substr(lastPartStart(file));
  const size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? "" : upperCase(last.substr(dot + 1));
}

}  // namespace

GridFileName splitGridFileName(std::string_view name) {
  name = trimTrailingBlanks(name);
  const size_t dot = name.find('.', lastPartStart(name));
  const size_t colon = dot == std::string_view::npos ? std::string_view::npos : name.find(':', dot);
  if (colon == std::string_view::npos) return {std::string(name), {}};
  return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

GridFormat gridFormatOf(std::string_view name) {
  const std::string extension = extensionOf(splitGridFileName(name).file);
  if (extension == "NPY") return GridFormat::NumPy;
  if (extension == "CSV") return GridFormat::CommaTable;
  if (extension == "TSV") return GridFormat::TabTable;
  for (const char* raster : kRasterExtensions)
    if (extension == raster) return GridFormat::Raster;
  return GridFormat::Text;
}

std::unique_ptr<GridSource> openGridSource(const std::string& name) {
  const GridFileName parts = splitGridFileName(name);
  switch (gridFormatOf(name)) {
    case GridFormat::Raster:
      return openRasterSource(name, parts);
    case GridFormat::NumPy:
      return openNpySource(name, parts.file);
    case GridFormat::CommaTable:
      return openTableSource(name, parts.file, ',');
    case GridFormat::TabTable:
      return openTableSource(name, parts.file, '\t');
    case GridFormat::Text:
      break;
  }
  throw failure(Failure::GridFileDamaged, {name});
}

std::optional<GridShape> readGridShape(const std::string& name) {
  if (gridFormatOf(name) == GridFormat::Text) return std::nullopt;
  return openGridSource(name)->shape();
}

std::optional<GridShape> takeGridShape(ParameterSet& p) {
  if (trimTrailingBlanks(p.dataFileName).empty() || gridFormatOf(p.dataFileName) == GridFormat::Text)
    return std::nullopt;
  refuseControlCharacters(p.dataFileName);
  const GridShape shape = *readGridShape(p.dataFileName);
  p.nx = int16_t(shape.columns);
  p.ny = int16_t(shape.rows);
  const float cellX = float(shape.cellX), cellY = float(shape.cellY);
  const float firstX = float(shape.firstX), firstY = float(shape.firstY);
  // A coordinate beyond single precision is no setting: the file's cells stand in.
  p.reducedRateX = std::isfinite(cellX) ? cellX : 1;
  p.reducedRateY = std::isfinite(cellY) ? cellY : 1;
  p.realX0 = std::isfinite(firstX) ? firstX : 0;
  p.realY0 = std::isfinite(firstY) ? firstY : 0;
  return shape;
}

std::string gridShapeNote(const GridShape& shape) {
  return "GRID " + std::to_string(shape.columns) + " x " + std::to_string(shape.rows) + " FROM THE FILE";
}

namespace {

// The kept grid of a whole file, row by row from the first corner.
WholeGrid wholeGridOf(const GridShape& shape, const SurfaceGrid& grid) {
  WholeGrid whole;
  whole.shape = shape;
  whole.values.resize(size_t(shape.columns) * size_t(shape.rows));
  for (int j = 1; j <= grid.pointsY; ++j)
    for (int i = 1; i <= grid.pointsX; ++i) {
      const float z = grid.z(i, j);
      whole.values[size_t(j - 1) * size_t(shape.columns) + size_t(i - 1)] = z;
      whole.hasHoles |= std::isnan(z);
    }
  return whole;
}

// The settings that keep every point of a file of the shape.
ParameterSet wholeFileSettings(const std::string& name, const GridShape& shape) {
  ParameterSet p;
  p.dataFileName = name;
  p.nx = int16_t(shape.columns);
  p.ny = int16_t(shape.rows);
  p.stepX = p.stepY = 1;
  setRemainders(p);
  return p;
}

}  // namespace

WholeGrid readGrid(const std::string& name) {
  const std::unique_ptr<GridSource> source = openGridSource(name);
  const ParameterSet p = wholeFileSettings(name, source->shape());
  SurfaceGrid grid;
  prepareSurfaceGrid(p, grid);
  source->readKept(KeptPart{p.nx, p.ny, 1, 1}, grid);
  return wholeGridOf(source->shape(), grid);
}

WholeGrid readTextGrid(const std::string& name, int32_t columns, int32_t rows) {
  GridShape shape;
  shape.columns = columns;
  shape.rows = rows;
  const ParameterSet p = wholeFileSettings(name, shape);
  SurfaceGrid grid;
  prepareSurfaceGrid(p, grid);
  platform::FileReader file;
  if (!file.open(name)) throw failure(Failure::NoFile, {name});
  readKeptHeights(p, file, grid);
  return wholeGridOf(shape, grid);
}

}  // namespace kolven
