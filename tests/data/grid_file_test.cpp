/*
 * Checks that rasters, NumPy arrays and tables of numbers end up as the same SurfaceGrid, and that
 * files which cannot be used end in a message. A test writes a file into the scratch directory;
 * load() then lets takeGridShape copy the file's sizes, rates and origin into params, applies the
 * test's own changes and calls loadSurfaceGrid. The written Grid counts columns and rows from 0
 * and SurfaceGrid counts points from 1, so expected positions differ by one. The last tests go
 * round that path and call readGrid and parseNpyHeader directly.
 */
#include "data/grid_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/run_failure.h"
#include "data/conditioning.h"
#include "data/data_reader.h"
#include "data/npy_header.h"
#include "platform/machine.h"
#include "support/grid_files.h"
#include "support/scratch_directory.h"

namespace kolven {
namespace {

namespace fs = std::filesystem;
using namespace kolven::testing;

class GridFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // nx and ny are not set here because takeGridShape takes them from the file.
    params.stepX = 1;
    params.stepY = 1;
    params.normalization = "N";
    params.dbTransform = "N";
    params.lowerCutoffDb = 40;
    params.contourSpacing = 1;
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Reads the file with the sizes it gives (or those set after).
  void load(const std::string& name, std::function<void(ParameterSet&)> adjust = {}) {
    // The order matters: takeGridShape overwrites the sizes in params, so adjust has to run after
    // it, or a smaller size chosen by a test would be lost.
    params.dataFileName = path(name);
    takeGridShape(params);
    if (adjust) adjust(params);
    loadSurfaceGrid(params, grid);
  }

  std::string refusal(const std::string& name, std::function<void(ParameterSet&)> adjust = {}) {
    // Both the shape step and the load itself run inside the try, so a message from either is
    // returned.
    try {
      load(name, adjust);
    } catch (const RunFailure& f) {
      return f.message;
    }
    return "(no refusal)";
  }

  // dir takes its path from scratch and scope is made from m, so each must be declared after the
  // member it depends on.
  ScratchDirectory scratch{"grid_file"};
  const fs::path dir = scratch.path();
  platform::Machine m;
  platform::ScopedMachine scope{m};
  ParameterSet params;
  SurfaceGrid grid;
};

Grid sample() {
  // Each value tells its own place: column 8, row 5 holds 85. The extra 0.5 at column 3, row 2
  // makes 32.5, so a reader that drops fractions is noticed.
  return makeGrid(9, 6, [](int c, int r) { return c * 10 + r + (c == 3 && r == 2 ? 0.5 : 0); });
}

// Each kind put in the file from the same grid, for every kind read alike.
struct Kind {
  // The name is also the file's name, and its extension is what tells the reader which format to
  // expect.
  const char* name;
  std::function<void(const fs::path&, const Grid&)> write;
};

const std::vector<Kind>& kinds() {
  // Built once, on the first call, and handed out by reference. The two NumPy entries differ in
  // byte order, item size and storage order at once, yet must load alike.
  static const std::vector<Kind> all = {
      {"G.TIF", [](const fs::path& f, const Grid& g) { writeRaster(f, "GTiff", g); }},
      {"G.NC", [](const fs::path& f, const Grid& g) { writeRaster(f, "netCDF", g, GDT_Float64); }},
      {"G.ASC", [](const fs::path& f, const Grid& g) { writeAsc(f, g); }},
      {"C.NPY", [](const fs::path& f, const Grid& g) { writeNpy(f, g, "<f4", false); }},
      {"F.NPY", [](const fs::path& f, const Grid& g) { writeNpy(f, g, ">f8", true); }},
      {"M.CSV", [](const fs::path& f, const Grid& g) { writeMatrixTable(f, g, ',', false); }},
      {"M.TSV", [](const fs::path& f, const Grid& g) { writeMatrixTable(f, g, '\t', true); }},
      {"L.CSV", [](const fs::path& f, const Grid& g) { writeLongTable(f, g); }},
  };
  return all;
}

// X along the columns, Y up from the first corner, every step-th column and
// row from there, smaller sizes a corner of the file.
TEST_F(GridFileTest, EveryKindKeepsTheStepsFromTheFirstCorner) {
  const Grid g = sample();
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    kind.write(dir / kind.name, g);
    // Sizes 8 and 5 with steps 3 and 2 keep (8 - 1) / 3 + 1 = 3 columns and (5 - 1) / 2 + 1 = 3
    // rows: columns 0, 3, 6 and rows 0, 2, 4.
    load(kind.name, [](ParameterSet& p) {
      p.nx = 8;
      p.ny = 5;
      p.stepX = 3;
      p.stepY = 2;
    });
    ASSERT_EQ(grid.pointsX, 3);
    ASSERT_EQ(grid.pointsY, 3);
    EXPECT_FALSE(grid.hasHoles);
    for (int i = 1; i <= grid.pointsX; ++i)
      for (int j = 1; j <= grid.pointsY; ++j)
        EXPECT_EQ(grid.z(i, j), float(g.at((i - 1) * 3, (j - 1) * 2))) << i << "," << j;
    // Only the kept points count: the largest is 6 * 10 + 4 = 64, although the file itself goes up
    // to 85.
    EXPECT_EQ(grid.recordedMax, 64);
  }
}

TEST_F(GridFileTest, TheFileGivesTheSizesRatesAndOrigin) {
  const Grid g = sample();
  writeRaster(dir / "DEM.TIF", "GTiff", g, GDT_Int16, RasterPlace{500015, 4099925, 30});
  // The file was written as DEM.TIF, so on a host that tells upper and lower case apart the lookup
  // has to find it regardless of case.
  params.dataFileName = path("dem.tif");
  const std::optional<GridShape> shape = takeGridShape(params);
  ASSERT_TRUE(shape);
  EXPECT_EQ(gridShapeNote(*shape), "GRID 9 x 6 FROM THE FILE");
  EXPECT_EQ(params.nx, 9);
  EXPECT_EQ(params.ny, 6);
  EXPECT_EQ(params.reducedRateX, 30);
  EXPECT_EQ(params.reducedRateY, 30);
  EXPECT_EQ(params.realX0, 500015);
  EXPECT_EQ(params.realY0, 4099925);

  // Coordinates that run down are read from the smallest: the table's last
  // line is the first row.
  writeFile(dir / "DOWN.CSV", ",10,12,14\n5,1,2,3\n4,4,5,6\n");
  params.dataFileName = path("DOWN.CSV");
  ASSERT_TRUE(takeGridShape(params));
  EXPECT_EQ(params.nx, 3);
  EXPECT_EQ(params.ny, 2);
  // The columns stand at 10, 12 and 14, so the X rate is 2 and the origin 10. The lines stand at 5
  // and 4, which gives a Y rate of 1 and an origin of 4, the smaller of the two.
  EXPECT_EQ(params.reducedRateX, 2);
  EXPECT_EQ(params.reducedRateY, 1);
  EXPECT_EQ(params.realX0, 10);
  EXPECT_EQ(params.realY0, 4);
  loadSurfaceGrid(params, grid);
  // The line for Y = 4 is the first row, so point (1, 1) is its first value, 4, and point (3, 2)
  // is the last value of the line for Y = 5, which is 3.
  EXPECT_EQ(grid.z(1, 1), 4);
  EXPECT_EQ(grid.z(3, 2), 3);

  // A text data file gives nothing and changes nothing.
  params.dataFileName = path("SAMPLE.DAT");
  // A value that no file here supplies, so any change to it would show. No SAMPLE.DAT was written:
  // the name alone is enough to leave the settings untouched.
  params.nx = 5;
  EXPECT_FALSE(takeGridShape(params));
  EXPECT_EQ(params.nx, 5);
}

TEST_F(GridFileTest, NamesSelectABandOrAVariable) {
  // The colon after the drive letter must not be taken for the one that starts a selector; only
  // the colon after the file name splits it.
  EXPECT_EQ(splitGridFileName("A:DATA\\FIELD.NC:temp").file, "A:DATA\\FIELD.NC");
  EXPECT_EQ(splitGridFileName("A:DATA\\FIELD.NC:temp").selector, "temp");
  EXPECT_EQ(splitGridFileName("A:SAMPLE.DAT  ").file, "A:SAMPLE.DAT");
  EXPECT_EQ(gridFormatOf("dem.Tiff"), GridFormat::Raster);
  EXPECT_EQ(gridFormatOf("FIELD.NC:temp"), GridFormat::Raster);
  EXPECT_EQ(gridFormatOf("Z.npy"), GridFormat::NumPy);
  EXPECT_EQ(gridFormatOf("T.Tsv"), GridFormat::TabTable);
  // Only the last part of the path decides, so the extension of the directory is ignored. A name
  // without a dot has no extension, even if it reads like one.
  EXPECT_EQ(gridFormatOf("SUB.CSV\\SAMPLE.DAT"), GridFormat::Text);
  EXPECT_EQ(gridFormatOf("TIF"), GridFormat::Text);

  const Grid one = sample();
  const Grid two = makeGrid(9, 6, [](int c, int r) { return -c - r; });
  GDALAllRegister();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path("TWO.TIF").c_str(), 9, 6, 2, GDT_Float32, nullptr);
  for (int b = 1; b <= 2; ++b) {
    const Grid& g = b == 1 ? one : two;
    std::vector<float> rows;
    // A raster's first line is the top one, while row 0 of a Grid is the bottom, so the rows go
    // out in reverse.
    for (int r = g.rows - 1; r >= 0; --r)
      for (int c = 0; c < g.columns; ++c) rows.push_back(float(g.at(c, r)));
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, 0, 9, 6, rows.data(), 9, 6, GDT_Float32, 0, 0),
              CE_None);
  }
  // The dataset has to be closed before it is read back, since GDAL may hold written values in
  // memory until then.
  GDALClose(ds);
  load("TWO.TIF:2");
  // Both bands hold 0 at the first corner; the far corner tells them apart, with 85 in band 1 and
  // -8 - 5 = -13 in band 2.
  EXPECT_EQ(grid.z(1, 1), 0);
  EXPECT_EQ(grid.z(9, 6), -13);
  // The prefix takes 26 characters and 12 of the name follow, which makes a message of 38.
  EXPECT_EQ(refusal("TWO.TIF:3"), "NO SUCH BAND OR VARIABLE: " + path("TWO.TIF:3").substr(0, 12));

  // The first 2-D variable, or the one named, without regard to case.
  writeNetcdfVariables(dir / "FIELD.NC", {{"height", one}, {"temp", two}});
  load("FIELD.NC");
  EXPECT_EQ(grid.z(2, 1), float(one.at(1, 0)));
  EXPECT_EQ(grid.z(9, 6), float(one.at(8, 5)));
  load("FIELD.NC:TEMP");
  EXPECT_EQ(grid.z(2, 1), float(two.at(1, 0)));
  EXPECT_EQ(grid.z(9, 6), float(two.at(8, 5)));
  EXPECT_EQ(refusal("FIELD.NC:wind").substr(0, 26), "NO SUCH BAND OR VARIABLE: ");
}

TEST_F(GridFileTest, HolesStayHolesAndTheValuesThereSetTheExtremes) {
  Grid g = sample();
  // The index is row * columns + column, both from 0: 2 * 9 + 4 is column 4, row 2, which loads as
  // point (5, 3).
  g.values[size_t(2 * 9 + 4)] = NAN;  // (4, 2), inside
  g.values[size_t(5 * 9 + 8)] = NAN;  // the top right corner: the largest value
  const double noData = -9999;
  writeRaster(dir / "H.TIF", "GTiff", g, GDT_Float32, {}, &noData);
  writeNpy(dir / "H.NPY", g, "<f8", false);
  writeMatrixTable(dir / "H.CSV", g, ',', false);
  writeLongTable(dir / "HL.CSV", g);
  for (const char* name : {"H.TIF", "H.NPY", "H.CSV", "HL.CSV"}) {
    SCOPED_TRACE(name);
    // The end of each pass leaves decibels switched on, so both settings must be put back before
    // the next file is loaded.
    params.normalization = "N";
    params.dbTransform = "N";
    load(name);
    EXPECT_TRUE(grid.hasHoles);
    EXPECT_TRUE(std::isnan(grid.z(5, 3)));
    EXPECT_TRUE(std::isnan(grid.z(9, 6)));
    // The corner that held 85 is now a hole, so the maximum falls to 84 at column 8, row 4.
    EXPECT_EQ(grid.recordedMax, 84);
    EXPECT_EQ(grid.recordedMin, 0);

    // Decibels and normalisation keep the holes and use the values there.
    params.normalization = "MAX";
    params.dbTransform = "Y";
    load(name);
    EXPECT_TRUE(std::isnan(grid.z(5, 3)));
    // Divided by itself, 84 gives 1, whose decibel value is 0. A maximum spoiled by a NaN would
    // spread to the other points.
    EXPECT_EQ(grid.z(9, 5), 0);   // 84, the largest value there
    EXPECT_EQ(grid.z(1, 1), -1);  // 0, below the cut-off
    params.normalization = "N";
    load(name);
    EXPECT_TRUE(std::isnan(grid.z(9, 6)));
    // Without normalisation the largest value present gives 20 * log10(84), about 38.49.
    EXPECT_FLOAT_EQ(grid.recordedMax, float(20 * std::log10(84.0)));
  }
}

// Each damaged or hostile file ends in its message, never a crash.
TEST_F(GridFileTest, DamagedAndHostileFilesEndInAMessage) {
  const Grid g = sample();
  writeNpy(dir / "GOOD.NPY", g, "<f4", false);
  const std::string good = readBytes(dir / "GOOD.NPY");
  writeRaster(dir / "GOOD.TIF", "GTiff", g);
  const std::string tif = readBytes(dir / "GOOD.TIF");
  // Builds a version 1.0 file start: eight bytes of magic and version, a two-byte length with the
  // low byte first, then the text. The explicit count of 8 keeps the NUL in the version. The high
  // length byte is fixed at 0, so the text must stay below 256 bytes.
  auto npy = [](const std::string& dict) {
    std::string header = dict + "\n";
    return std::string("\x93NUMPY\x01\x00", 8) + char(header.size()) + '\0' + header;
  };
  const Grid holes = makeGrid(4, 2, [](int, int) { return NAN; });
  writeNpy(dir / "NAN.NPY", holes, "<f4", false);
  writeMatrixTable(dir / "NAN.CSV", holes, ',', false);
  const double noData = -9999;
  writeRaster(dir / "NAN.TIF", "GTiff", holes, GDT_Float32, {}, &noData);
  // 1e39 fits the file's 8-byte floats but not a single-precision height. It stands in the second
  // column of the first row, hence the 2, 1 in the message.
  writeNpy(dir / "BIG.NPY", makeGrid(2, 2, [](int c, int) { return c ? 1e39 : 0; }), "<f8", false);
  // A grid far beyond memory, its values all there (a sparse file).
  writeFile(dir / "VAST.NPY", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (30000, 30000), }"));
  // 30000 x 30000 stays under the limit of 32767 a side, and the 256 extra bytes leave room for
  // the header, so neither the size limit nor a short file gets in the way of the memory check.
  // The cast matters: 3600000000 bytes overflow a 32-bit int.
  fs::resize_file(dir / "VAST.NPY", uint64_t(30000) * 30000 * 4 + 256);
  GDALAllRegister();
  GDALClose(GDALCreate(GDALGetDriverByName("GTiff"), path("WIDE.TIF").c_str(), 40000, 1, 1, GDT_Byte, nullptr));
  writeAsc(dir / "GOOD.ASC", g);
  const std::string asc = readBytes(dir / "GOOD.ASC");

  // Close neighbours must be told apart: 4000000000 is a readable size that is too large, while a
  // size of twenty nines does not even fit 64 bits and counts as damage. The explicit length for
  // BIN.CSV keeps its closing NUL.
  struct Case {
    const char* name;
    std::string bytes;  // empty: the file made above
    std::string message;
  } cases[] = {
      {"CUT.NPY", good.substr(0, good.size() - 3), "GRID FILE IS DAMAGED: "},
      {"MAGIC.NPY", "\x93NUMPX" + good.substr(6), "GRID FILE IS DAMAGED: "},
      {"DICT.NPY", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (2, 2)"), "GRID FILE IS DAMAGED: "},
      {"HUGE.NPY", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (4000000000, 4000000000), }"),
       "GRID TOO LARGE: AT MOST 32767 x 32767"},
      {"LONG.NPY", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (99999999999999999999, 2), }"),
       "GRID FILE IS DAMAGED: "},
      {"OBJ.NPY", npy("{'descr': '|O', 'fortran_order': False, 'shape': (2, 2), }"), "VALUES OF THIS TYPE NOT READ: "},
      {"CPLX.NPY", npy("{'descr': '<c8', 'fortran_order': False, 'shape': (2, 2), }"),
       "VALUES OF THIS TYPE NOT READ: "},
      {"REC.NPY", npy("{'descr': [('a', '<f4')], 'fortran_order': False, 'shape': (2, 2), }"),
       "VALUES OF THIS TYPE NOT READ: "},
      {"CUBE.NPY", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (2, 2, 2), }"),
       "NOT A GRID OF ROWS AND COLUMNS: "},
      {"NAN.NPY", "", "NO VALUE IN THE GRID: "},
      {"BIG.NPY", "", "VALUE 2, 1 IS OUT OF RANGE"},
      {"CUT.TIF", tif.substr(0, tif.size() / 2), "CANNOT READ "},
      {"JUNK.TIF", "not a raster at all\n", "GRID FILE IS DAMAGED: "},
      {"NAN.TIF", "", "NO VALUE IN THE GRID: "},
      {"VAST.NPY", "", "DATA GRID TOO LARGE FOR MEMORY"},
      {"WIDE.TIF", "", "GRID TOO LARGE: AT MOST 32767 x 32767"},
      {"CUT.ASC", asc.substr(0, asc.size() - 20), "CANNOT READ "},
      {"HEAD.ASC", "ncols 3\nnrows\n1 2 3\n", "GRID FILE IS DAMAGED: "},
      {"HUGE.ASC", "ncols 99999\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", "GRID TOO LARGE: "},
      {"NAN.CSV", "", "NO VALUE IN THE GRID: "},
      {"EMPTY.CSV", "\n# nothing\n", "EMPTY FILE: "},
      {"UNEVEN.CSV", "1,2,3,4\n5,6,7\n", "LINE 2: 3 CELLS, NOT 4"},
      {"WORD.CSV", "1,2,3,4\n5,six,7,8\n", "LINE 2 CELL 2: NOT A NUMBER"},
      {"RANGE.TSV", "1\t2\n3\t1e39\n", "LINE 2 CELL 2: OUT OF RANGE"},
      {"TWICE.CSV", "x,y,z\n0,0,1\n1,0,2\n0,1,3\n1,0,4\n", "POINT 1, 0 GIVEN TWICE"},
      {"GAPS.CSV", "0,0,1\n1,0,2\n3,0,3\n", "X NOT EVENLY SPACED: "},
      {"ROWS.CSV", ",0,1\n0,1,2\n1,3,4\n1,5,6\n", "Y NOT EVENLY SPACED: "},
      {"BIN.CSV", std::string("1,2\n3,\0", 7), "DATA FILE IS NOT TEXT: "},
      {"WIDE.CSV", std::string(40000, ',') + "\n", "GRID TOO LARGE: AT MOST 32767 x 32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) writeFile(dir / c.name, c.bytes);
    const std::string message = refusal(c.name);
    // Only the start is compared, because several messages go on with part of the scratch path,
    // which differs between runs.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
  }

  // Sizes beyond the file's are refused with the file's.
  EXPECT_EQ(refusal("GOOD.NPY", [](ParameterSet& p) { p.nx = 10; }), "GRID IS ONLY 9 x 6 VALUES");
  EXPECT_EQ(refusal("MISSING.TIF"), "NO FILE: " + path("MISSING.TIF").substr(0, 29));
}

// The entry point for callers outside the menu: the whole grid, from the
// first corner, with its axes and holes.
TEST_F(GridFileTest, AWholeGridComesWithItsAxesAndHoles) {
  Grid g = sample();
  g.values[size_t(4 * 9 + 7)] = NAN;
  // The sample holds nothing below 0, so -1 can mark the hole without hiding a real value.
  const double noData = -1;
  writeRaster(dir / "W.TIF", "GTiff", g, GDT_Float64, RasterPlace{10, 20, 0.5}, &noData);
  const WholeGrid whole = readGrid(path("W.TIF"));
  EXPECT_EQ(whole.shape.columns, 9);
  EXPECT_EQ(whole.shape.rows, 6);
  EXPECT_EQ(whole.shape.cellX, 0.5);
  EXPECT_EQ(whole.shape.firstY, 20);
  EXPECT_TRUE(whole.hasHoles);
  // A WholeGrid counts from 0, unlike the SurfaceGrid of the other tests, so the hole stays at (7,
  // 4) as it was written.
  EXPECT_TRUE(std::isnan(whole.z(7, 4)));
  EXPECT_EQ(whole.z(8, 5), float(g.at(8, 5)));
  EXPECT_EQ(whole.z(3, 2), float(g.at(3, 2)));
}

TEST(NpyHeader, ReadsTheTypesOrdersAndVersions) {
  // The length field has two bytes in version 1 and four in version 2, low byte first. The
  // accepted types below use version 2 and the refusals the default, so both widths are read.
  auto header = [](const std::string& dict, int version = 1) {
    const std::string text = dict + "\n";
    std::string bytes = std::string("\x93NUMPY", 6) + char(version) + '\0';
    const size_t length = version == 1 ? 2 : 4;
    for (size_t k = 0; k < length; ++k) bytes += char((text.size() >> (8 * k)) & 0xff);
    return parseNpyHeader(bytes + text);
  };
  using K = NpyLayout::Kind;
  struct Case {
    std::string descr;
    K kind;
    int bytes;
    bool big;
  } cases[] = {{"<f4", K::Float, 4, false},  {">f8", K::Float, 8, true},  {"<f2", K::Float, 2, false},
               {"|i1", K::Signed, 1, false}, {">i8", K::Signed, 8, true}, {"<u2", K::Unsigned, 2, false},
               {"|b1", K::Bool, 1, false},   {"=f4", K::Float, 4, false}, {"|?", K::Bool, 1, false}};
  for (const Case& c : cases) {
    // The spelling varies on purpose: double quotes around a key, an L after a number and a
    // trailing comma must all be taken. Fortran order changes how values are stored, not the
    // shape, so rows stay 3 and columns 4.
    const NpyHeader h = header("{\"descr\": '" + c.descr + "', 'fortran_order': True, 'shape': (3L, 4,), }", 2);
    ASSERT_TRUE(h.layout) << c.descr;
    EXPECT_EQ(h.layout->kind, c.kind) << c.descr;
    EXPECT_EQ(h.layout->itemBytes, c.bytes) << c.descr;
    EXPECT_EQ(h.layout->bigEndian, c.big) << c.descr;
    EXPECT_TRUE(h.layout->fortranOrder);
    EXPECT_EQ(h.layout->rows, 3);
    EXPECT_EQ(h.layout->columns, 4);
  }
  // The headers are well formed, so the type alone is refused; i3 has a known kind but a width
  // that is not read.
  for (const char* descr : {"<f16", "<c16", "|S3", "<U2", "<M8[ns]", "|V8", "<i3"})
    EXPECT_EQ(header(std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (1, 1)}").refusal,
              NpyRefusal::TypeNotRead)
        << descr;
  EXPECT_EQ(header("{'descr': '<f4', 'fortran_order': False, 'shape': (5,)}").refusal, NpyRefusal::NotTwoDimensional);
  // In turn: a missing key, an order that is no True or False, a negative size, a list instead of
  // a dictionary, text after the end, and deeply nested tuples with two keys missing. Only the
  // absence of a layout is checked, not which refusal is given.
  for (const char* damaged :
       {"{'descr': '<f4', 'shape': (1, 1)}", "{'descr': '<f4', 'fortran_order': 0, 'shape': (1, 1)}",
        "{'descr': '<f4', 'fortran_order': False, 'shape': (-1, 1)}", "[1, 2]",
        "{'descr': '<f4', 'fortran_order': False, 'shape': (1, 1)} junk",
        "{'a': ((((((((((1,),),),),),),),),),), 'descr': '<f4'}"})
    EXPECT_FALSE(header(damaged).layout) << damaged;
}

}  // namespace
}  // namespace kolven
