#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/parameter_set.h"
#include "data/surface_grid.h"

namespace kolven {

// How a data file is read, chosen by its name's extension (letters without
// regard to case): rasters through GDAL, NumPy arrays and CSV/TSV tables by
// readers of our own, and every other name as the text format of numbers.
enum class GridFormat { Text, Raster, NumPy, CommaTable, TabTable };

// A data file name split into the file and what the name asks of it: for
// "FIELD.NC:temp" the file FIELD.NC and the variable temp, for "DEM.TIF:2"
// band 2. The selector follows the extension; a colon before it (a drive
// letter) is part of the file.
struct GridFileName {
  std::string file;
  std::string selector;  // empty: band 1, or the first 2-D variable
};
GridFileName splitGridFileName(std::string_view name);
GridFormat gridFormatOf(std::string_view name);

// The most columns or rows a grid file may have: the program's counts are 16 bits.
constexpr int32_t kMaxGridSide = 32767;

// The sizes and the real axes of a grid file, oriented as the program reads
// it: X along the columns (east), Y up the rows (north), point (1, 1) the
// first corner. The cell size gives the reduced rates, the centre of the
// first cell the real values of X(0) and Y(0); a file without coordinates
// has cells of 1 and its first cell at 0, as an array is plotted.
struct GridShape {
  int32_t columns = 0;  // nx
  int32_t rows = 0;     // ny
  double cellX = 1, cellY = 1;
  double firstX = 0, firstY = 0;
};

// The part of the file a run keeps: its first nx columns and ny rows from the
// first corner, every stepX-th column and stepY-th row.
struct KeptPart {
  int32_t nx = 0, ny = 0;
  int32_t stepX = 1, stepY = 1;
};

// One open grid file of any format but text.
class GridSource {
 public:
  virtual ~GridSource() = default;
  virtual const GridShape& shape() const = 0;
  // Fills z(i, j) of every kept point of a grid prepareSurfaceGrid made for
  // the part: the value, or NaN for a hole (and then sets hasHoles). Throws RunFailure for a value
  // single precision cannot hold, a file that cannot be read to the part's
  // end, or one found damaged on the way.
  virtual void readKept(const KeptPart& part, SurfaceGrid& grid) = 0;
};

// Opens a data file that is not text. Throws RunFailure when it cannot be
// opened (not a regular file, damaged, of a kind or type the program cannot
// hold, more than kMaxGridSide columns or rows).
std::unique_ptr<GridSource> openGridSource(const std::string& name);

// The sizes and axes of a data file that is not text (nothing for a text
// data file, whose sizes are the user's to type). Throws as openGridSource.
std::optional<GridShape> readGridShape(const std::string& name);

// Takes a grid file's sizes and axes into the settings (items 4, 5 and L to O):
// the shape when the data file is not text, nothing (and no change) otherwise.
std::optional<GridShape> takeGridShape(ParameterSet& params);

// What the entry line notes when the sizes came from the file.
std::string gridShapeNote(const GridShape& shape);

// A whole grid file in host terms, for callers outside the menu: the values
// row by row from the first corner (row 0 at Y(0)), NaN for a hole.
struct WholeGrid {
  GridShape shape;
  std::vector<float> values;  // rows x columns, x fastest
  bool hasHoles = false;
  float z(int32_t column, int32_t row) const { return values[size_t(row) * size_t(shape.columns) + size_t(column)]; }
};
// Reads a data file that is not text whole. Throws RunFailure as
// openGridSource and GridSource::readKept do.
WholeGrid readGrid(const std::string& name);
// Reads a text data file whole, given its sizes (1 to kMaxGridSide each),
// which it does not hold. Throws RunFailure as a run's reading does.
WholeGrid readTextGrid(const std::string& name, int32_t columns, int32_t rows);

}  // namespace kolven
