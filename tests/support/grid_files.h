#pragma once
// Grid files of every kind the program reads, made from one grid of values:
// the text data file, GeoTIFF and netCDF (through GDAL's C API), ESRI ASCII,
// NumPy .npy of any type and order, and CSV in both layouts.
#include <gdal.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kolven::testing {

// Values row by row from the first corner (row 0 at the lowest Y), x fastest;
// NaN for a hole.
struct Grid {
  int columns = 0, rows = 0;
  std::vector<double> values;
  double at(int column, int row) const { return values[size_t(row) * size_t(columns) + size_t(column)]; }
};

inline Grid makeGrid(int columns, int rows, const std::function<double(int, int)>& z) {
  Grid g{columns, rows, {}};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) g.values.push_back(z(c, r));
  return g;
}

// Enough digits that the text reads back as the same single value.
inline std::string shortest(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(float(v)));
  return text;
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// The text data file: column by column, each column on a line.
inline void writeTextData(const std::filesystem::path& file, const Grid& g) {
  std::string text;
  for (int c = 0; c < g.columns; ++c) {
    for (int r = 0; r < g.rows; ++r) text += (r ? " " : "") + shortest(g.at(c, r));
    text += "\r\n";
  }
  writeFile(file, text);
}

// The two-record parameter file for a file-making run of the data file.
inline std::string parameterFile(const std::string& data, int nx, int ny, int stepX = 1, int stepY = 1,
                                 const std::string& scale = "\"N\",\"N\"", const std::string& hidden = "Y") {
  return "\"" + data + "\",\"RUN\"," + std::to_string(ny) + "," + std::to_string(nx) + "," + std::to_string(stepY) +
         "," + std::to_string(stepX) + "," + scale + ",40,1,30,30,1,\"S\",\"" + hidden +
         "\"\r\n\"NORTH\",\"EAST\",1,1,0,0\r\n";
}

// A NumPy array of the grid: Z[row, column], in the type numpy spells descr.
inline void writeNpy(const std::filesystem::path& file, const Grid& g, const std::string& descr, bool fortran,
                     int version = 1) {
  const bool big = descr[0] == '>';
  const char kind = descr[1];
  const int size = descr[2] - '0';
  std::string header = "{'descr': '" + descr + "', 'fortran_order': " + (fortran ? "True" : "False") + ", 'shape': (" +
                       std::to_string(g.rows) + ", " + std::to_string(g.columns) + "), }";
  const size_t lengthBytes = version == 1 ? 2 : 4;
  while ((8 + lengthBytes + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::string bytes = "\x93NUMPY";
  bytes += char(version);
  bytes += char(0);
  for (size_t k = 0; k < lengthBytes; ++k) bytes += char((header.size() >> (8 * k)) & 0xff);
  bytes += header;
  auto put = [&](const void* p) {
    const char* b = static_cast<const char*>(p);
    for (int k = 0; k < size; ++k) bytes += b[big ? size - 1 - k : k];
  };
  auto value = [&](double v) {
    if (kind == 'f' && size == 4) {
      const float f = float(v);
      put(&f);
    } else if (kind == 'f' && size == 8) {
      put(&v);
    } else if (kind == 'f' && size == 2) {
      // Whole numbers of a few bits, NaN or 0: enough for the fixtures.
      uint16_t h = 0;
      if (std::isnan(v)) {
        h = 0x7e00;
      } else if (v != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(v), &e);  // v = m 2^e, m in [0.5, 1)
        h = uint16_t((v < 0 ? 0x8000 : 0) | ((e + 14) << 10) | (int(std::ldexp(m, 11)) & 0x3ff));
      }
      put(&h);
    } else if (kind == 'b') {
      const uint8_t b = v != 0;
      put(&b);
    } else {
      const int64_t n = int64_t(v);
      put(&n);  // the low bytes, little-endian in memory
    }
  };
  if (fortran) {
    for (int c = 0; c < g.columns; ++c)
      for (int r = 0; r < g.rows; ++r) value(g.at(c, r));
  } else {
    for (double v : g.values) value(v);
  }
  writeFile(file, bytes);
}

// A north-up raster: its first line is the grid's top row. The transform puts
// the first cell's centre at (x0, y0) with cells of size cell.
struct RasterPlace {
  double x0 = 0, y0 = 0, cell = 1;
};
inline void writeRaster(const std::filesystem::path& file, const char* driverName, const Grid& g,
                        GDALDataType type = GDT_Float32, const RasterPlace& place = {},
                        const double* noData = nullptr) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName(driverName);
  if (!driver) throw std::runtime_error(std::string("no GDAL driver ") + driverName);
  GDALDatasetH ds = GDALCreate(driver, file.c_str(), g.columns, g.rows, 1, type, nullptr);
  if (!ds) throw std::runtime_error("cannot create " + file.string());
  double gt[6] = {place.x0 - place.cell / 2, place.cell, 0, place.y0 + (g.rows - 0.5) * place.cell, 0, -place.cell};
  GDALSetGeoTransform(ds, gt);
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  if (noData) GDALSetRasterNoDataValue(band, *noData);
  std::vector<double> line(size_t(g.columns));
  for (int k = 0; k < g.rows; ++k) {
    const int r = g.rows - 1 - k;
    for (int c = 0; c < g.columns; ++c) {
      const double v = g.at(c, r);
      line[size_t(c)] = std::isnan(v) && noData ? *noData : v;
    }
    if (GDALRasterIO(band, GF_Write, 0, k, g.columns, 1, line.data(), g.columns, 1, GDT_Float64, 0, 0) != CE_None)
      throw std::runtime_error("cannot write " + file.string());
  }
  GDALClose(ds);
}

// A netCDF file of several variables, made through GDAL's multidimensional
// API: a 3-D variable "cube" of two layers first, then the 2-D ones named,
// each Z[y, x] as its grid's rows.
inline void writeNetcdfVariables(const std::filesystem::path& file,
                                 const std::vector<std::pair<std::string, Grid>>& variables) {
  GDALAllRegister();
  GDALDatasetH ds = GDALCreateMultiDimensional(GDALGetDriverByName("netCDF"), file.c_str(), nullptr, nullptr);
  if (!ds) throw std::runtime_error("cannot create " + file.string());
  GDALGroupH root = GDALDatasetGetRootGroup(ds);
  const Grid& first = variables.front().second;
  GDALDimensionH dims[3] = {GDALGroupCreateDimension(root, "layer", nullptr, nullptr, 2, nullptr),
                            GDALGroupCreateDimension(root, "y", nullptr, nullptr, GUInt64(first.rows), nullptr),
                            GDALGroupCreateDimension(root, "x", nullptr, nullptr, GUInt64(first.columns), nullptr)};
  GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(GDT_Float64);
  auto write = [&](const char* name, size_t rank, GDALDimensionH* d, const std::vector<double>& values) {
    GDALMDArrayH array = GDALGroupCreateMDArray(root, name, rank, d, type, nullptr);
    std::vector<GUInt64> start(rank, 0);
    std::vector<size_t> count = {2, size_t(first.rows), size_t(first.columns)};
    if (rank == 2) count.erase(count.begin());
    if (!array ||
        !GDALMDArrayWrite(array, start.data(), count.data(), nullptr, nullptr, type, values.data(), nullptr, 0))
      throw std::runtime_error("cannot write " + std::string(name));
    GDALMDArrayRelease(array);
  };
  write("cube", 3, dims, std::vector<double>(size_t(2 * first.rows * first.columns), 7.0));
  for (const auto& [name, g] : variables) write(name.c_str(), 2, dims + 1, g.values);
  GDALExtendedDataTypeRelease(type);
  for (GDALDimensionH d : dims) GDALDimensionRelease(d);
  GDALGroupRelease(root);
  GDALClose(ds);
}

// An ESRI ASCII grid, its first cell's centre at (0, 0), cells of 1.
inline void writeAsc(const std::filesystem::path& file, const Grid& g) {
  std::string text = "ncols " + std::to_string(g.columns) + "\nnrows " + std::to_string(g.rows) +
                     "\nxllcorner -0.5\nyllcorner -0.5\ncellsize 1\nNODATA_value -9999\n";
  for (int r = g.rows - 1; r >= 0; --r) {
    for (int c = 0; c < g.columns; ++c)
      text += (c ? " " : "") + (std::isnan(g.at(c, r)) ? "-9999" : shortest(g.at(c, r)));
    text += "\n";
  }
  writeFile(file, text);
}

// A matrix table: one line per row from the first; with coordinates, a first
// line of X and a first column of Y (cells of 1 from 0).
inline void writeMatrixTable(const std::filesystem::path& file, const Grid& g, char separator, bool coordinates) {
  std::string text;
  if (coordinates) {
    for (int c = 0; c < g.columns; ++c) text += separator + std::to_string(c);
    text += "\n";
  }
  for (int r = 0; r < g.rows; ++r) {
    if (coordinates) text += std::to_string(r) + separator;
    for (int c = 0; c < g.columns; ++c)
      text += (c ? std::string(1, separator) : "") + (std::isnan(g.at(c, r)) ? "" : shortest(g.at(c, r)));
    text += "\r\n";
  }
  writeFile(file, text);
}

// A long table x,y,value with a line of names, its points in a scrambled
// order; holes left out.
inline void writeLongTable(const std::filesystem::path& file, const Grid& g) {
  std::string text = "x,y,value\n";
  const int n = g.columns * g.rows;
  for (int k = 0; k < n; ++k) {
    const int p = int((int64_t(k) * 7919) % n);  // 7919 is prime: every point once
    const int c = p % g.columns, r = p / g.columns;
    if (std::isnan(g.at(c, r))) continue;
    text += std::to_string(c) + "," + std::to_string(r) + "," + shortest(g.at(c, r)) + "\n";
  }
  writeFile(file, text);
}

}  // namespace kolven::testing
