// Grid files of every kind through the real program: the seven files of a
// batch run are byte for byte those of the same numbers in the text format.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/grid_files.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace kolven::testing;

const std::vector<std::string> kSevenFiles = {"RUN.XYA", "RUN.PKA", "RUN.XYC", "RUN.PKC",
                                              "RUN.XYB", "RUN.PKB", "RUN.XY"};

struct GridFiles : ::testing::Test {
  ScratchDirectory scratch{"grid_files"};
  const fs::path dir = scratch.path();

  // The seven files of a batch run of the data file (with the cfg's sizes
  // when it is text), made in a directory of their own.
  std::map<std::string, std::string> run(const std::string& data, const Grid& g, const std::string& out,
                                         const std::string& hidden = "Y") {
    writeFile(dir / (out + ".CFG"), parameterFile(data, g.columns, g.rows, 1, 1, "\"N\",\"N\"", hidden));
    const int status = runProgram(dir, "--batch " + out + ".CFG --outdir " + out + " >/dev/null 2>" + out + ".err");
    EXPECT_EQ(status, 0) << data << ": " << readBytes(dir / (out + ".err"));
    std::map<std::string, std::string> files;
    for (const std::string& name : kSevenFiles) files[name] = readBytes(dir / out / name);
    return files;
  }

  void expectSameFiles(const std::string& data, const Grid& g, const std::map<std::string, std::string>& text) {
    static int made = 0;
    const auto files = run(data, g, "OUT" + std::to_string(++made));
    for (const std::string& name : kSevenFiles) {
      EXPECT_FALSE(files.at(name).empty()) << data << " " << name;
      EXPECT_TRUE(files.at(name) == text.at(name)) << data << ": " << name << " differs from the text form's";
    }
  }
};

// Heights with fractions, both signs, a ridge, on a grid wider than high so
// that the axes cannot be swapped unseen.
Grid fractionGrid() {
  return makeGrid(9, 6, [](int c, int r) { return std::sin(c / 2.0) * 3 + r * 0.75 - (c == 4 ? 2.5 : 0); });
}

TEST_F(GridFiles, EveryKindGivesTheTextFormsFiles) {
  const Grid g = fractionGrid();
  writeTextData(dir / "G.DAT", g);
  const auto text = run("G.DAT", g, "TEXT");
  ASSERT_FALSE(text.at("RUN.XYA").empty());

  writeRaster(dir / "G.TIF", "GTiff", g);
  writeRaster(dir / "G.NC", "netCDF", g);
  writeRaster(dir / "G64.TIF", "GTiff", g, GDT_Float64);
  writeAsc(dir / "G.ASC", g);
  writeMatrixTable(dir / "G.CSV", g, ',', false);
  writeMatrixTable(dir / "GC.TSV", g, '\t', true);
  writeLongTable(dir / "GL.CSV", g);
  for (const char* name : {"G.TIF", "g.nc", "G64.TIF", "G.ASC", "G.CSV", "GC.TSV", "GL.CSV"})
    expectSameFiles(name, g, text);

  for (const char* descr : {"<f4", ">f4", "<f8", ">f8"})
    for (bool fortran : {false, true}) {
      const std::string name =
          std::string("F") + (descr[0] == '<' ? "L" : "B") + descr[2] + (fortran ? "F" : "C") + ".NPY";
      writeNpy(dir / name, g, descr, fortran, fortran ? 2 : 1);
      expectSameFiles(name, g, text);
    }
}

// Whole numbers every integer type, half floats and booleans hold.
TEST_F(GridFiles, EveryNumpyTypeAndOrderGivesTheTextFormsFiles) {
  const Grid whole = makeGrid(7, 5, [](int c, int r) { return double((c * 13 + r * 7) % 31); });
  writeTextData(dir / "W.DAT", whole);
  const auto text = run("W.DAT", whole, "TEXT");
  for (const char* type : {"i1", "i2", "i4", "i8", "u1", "u2", "u4", "u8", "f2"})
    for (const char* order : {"<", ">"})
      for (bool fortran : {false, true}) {
        const std::string descr = std::string(order) + type;
        const std::string name =
            std::string("W") + type + (order[0] == '<' ? "L" : "B") + (fortran ? "F" : "C") + ".npy";
        writeNpy(dir / name, whole, descr, fortran);
        expectSameFiles(name, whole, text);
      }

  const Grid bits = makeGrid(7, 5, [](int c, int r) { return double((c + r * 2) % 3 == 0); });
  writeTextData(dir / "B.DAT", bits);
  const auto bitText = run("B.DAT", bits, "BITS");
  writeNpy(dir / "B.NPY", bits, "|b1", false);
  expectSameFiles("B.NPY", bits, bitText);
}

// The top view in real units gets the raster's own: the cell size as the
// reduced rates, the first cell's centre as the real values of X(0), Y(0).
TEST_F(GridFiles, AGeoreferencedRastersUnitsAndOriginReachTheTopView) {
  const Grid g = fractionGrid();
  writeRaster(dir / "DEM.TIF", "GTiff", g, GDT_Float32, RasterPlace{500015, 4099925, 30});
  const auto files = run("DEM.TIF", g, "GEO");
  const std::string& top = files.at("RUN.XY");
  EXPECT_EQ(top.substr(0, top.find("\r\n")), " xmin= 500015,xmax= 500255, ymin= 4099925,ymax= 4100075");
  // The first point of the first contour line lies inside that range.
  const size_t firstPoint = top.find("\r\n", top.find("\r\n", top.find("\r\n") + 2) + 2) + 2;
  const double x = std::stod(top.substr(firstPoint, 14)), y = std::stod(top.substr(firstPoint + 14));
  EXPECT_GE(x, 500015);
  EXPECT_LE(x, 500255);
  EXPECT_GE(y, 4099925);
  EXPECT_LE(y, 4100075);
}

// GDAL prints nothing of its own: a damaged raster gives the one line of the
// program's message and status 1.
TEST_F(GridFiles, ADamagedRasterIsOneLineOfTheProgramsOwn) {
  writeRaster(dir / "GOOD.TIF", "GTiff", fractionGrid());
  const std::string tif = readBytes(dir / "GOOD.TIF");
  writeFile(dir / "CUT.TIF", tif.substr(0, tif.size() / 2));
  writeFile(dir / "JUNK.TIF", "II*\0 not a raster");
  for (auto [name, message] :
       {std::pair{"CUT.TIF", "CANNOT READ CUT.TIF"}, {"JUNK.TIF", "GRID FILE IS DAMAGED: JUNK.TIF"}}) {
    writeFile(dir / "BAD.CFG", parameterFile(name, 9, 6));
    EXPECT_EQ(runProgram(dir, "--batch BAD.CFG >/dev/null 2>err.txt"), 1);
    EXPECT_EQ(readBytes(dir / "err.txt"), std::string("kolven: BAD.CFG: ") + message + "\n");
  }
}

// A grid given alone to --batch is known by its kind, even when a table
// starts with a quoted name or a raster's name asks for a variable.
TEST_F(GridFiles, AGridAloneIsKnownByItsKind) {
  writeFile(dir / "Q.CSV", "\"x\",\"y\",\"z\"\n0,0,1\n1,0,2\n0,1,3\n1,1,5\n");
  writeNetcdfVariables(dir / "FIELD.NC", {{"height", fractionGrid()}, {"temp", fractionGrid()}});
  for (const char* input : {"Q.CSV", "FIELD.NC:temp"}) {
    EXPECT_EQ(runProgram(dir, std::string("--batch ") + input + " --outdir alone >out.txt 2>err.txt"), 0)
        << input << ": " << readBytes(dir / "err.txt");
  }
  EXPECT_TRUE(fs::exists(dir / "alone" / "Q.XYA"));
  EXPECT_TRUE(fs::exists(dir / "alone" / "FIELD.XYA"));
}

// The points of a line-data file, after its three header lines.
std::vector<std::pair<double, double>> points(const std::string& file) {
  std::vector<std::pair<double, double>> all;
  size_t at = 0;
  for (int line = 0; at < file.size(); ++line) {
    const size_t end = file.find("\r\n", at);
    const std::string text = file.substr(at, end - at);
    at = end + 2;
    if (line < 3 || text.empty()) continue;
    const size_t split = text.size() > 28 && text[13] != ' ' ? 28 : 14;
    all.push_back({std::stod(text.substr(0, split)), std::stod(text.substr(split))});
  }
  return all;
}

size_t segments(const std::string& file) { return points(file).size() / 2; }

// Holes inside, on an edge and in a corner: no segment ends at one, no
// contour crosses a cell with one at a corner.
TEST_F(GridFiles, NoSegmentTouchesAHoleAndNoContourCrossesItsCells) {
  const Grid full =
      makeGrid(12, 10, [](int c, int r) { return std::sin(c / 2.0) * 4 + std::cos(r / 1.7) * 3 + c * 0.3; });
  const std::vector<std::pair<int, int>> holes = {{5, 4}, {0, 6}, {11, 9}};
  Grid holed = full;
  for (auto [c, r] : holes) holed.values[size_t(r * holed.columns + c)] = NAN;
  writeNpy(dir / "FULL.NPY", full, "<f4", false);
  writeNpy(dir / "HOLED.NPY", holed, "<f4", false);
  const auto whole = run("FULL.NPY", full, "WHOLE", "N");
  const auto holey = run("HOLED.NPY", holed, "HOLEY", "N");

  size_t expected = 0;
  auto isHole = [&](int c, int r) { return std::isnan(holed.at(c, r)); };
  for (int r = 0; r < holed.rows; ++r)
    for (int c = 0; c < holed.columns; ++c) {
      expected += c + 1 < holed.columns && !isHole(c, r) && !isHole(c + 1, r);
      expected += r + 1 < holed.rows && !isHole(c, r) && !isHole(c, r + 1);
    }
  EXPECT_EQ(segments(whole.at("RUN.XYA")), size_t(12 * 9 + 10 * 11));
  EXPECT_EQ(segments(holey.at("RUN.XYA")), expected);
  EXPECT_EQ(segments(holey.at("RUN.XYB")), expected + segments(holey.at("RUN.XYC")));

  // The top view is in grid units here: a point strictly inside a cell round
  // a hole would be a contour through it.
  auto nearHole = [&](double x, double y) {
    for (auto [c, r] : holes)
      if (std::fabs(x - c) < 1 && std::fabs(y - r) < 1) return true;
    return false;
  };
  size_t nearWithout = 0, nearWith = 0;
  for (auto [x, y] : points(whole.at("RUN.XY"))) nearWithout += nearHole(x, y);
  for (auto [x, y] : points(holey.at("RUN.XY"))) nearWith += nearHole(x, y);
  EXPECT_GT(nearWithout, 0u);
  EXPECT_EQ(nearWith, 0u);
  EXPECT_GT(segments(holey.at("RUN.XY")), 0u);
}

// A hole is lower than every height: a ridge hides what lies behind it,
// the same ridge as holes hides nothing.
TEST_F(GridFiles, AHoleHidesNothing) {
  const Grid ridge = makeGrid(12, 12, [](int c, int r) { return r == 6 ? 30.0 : 0.2 * c + 0.1 * r; });
  Grid gap = ridge;
  for (int c = 0; c < gap.columns; ++c) gap.values[size_t(6 * gap.columns + c)] = NAN;
  writeNpy(dir / "RIDGE.NPY", ridge, "<f8", true);
  writeNpy(dir / "GAP.NPY", gap, "<f8", true);
  EXPECT_LT(segments(run("RIDGE.NPY", ridge, "RH", "Y").at("RUN.XYA")),
            segments(run("RIDGE.NPY", ridge, "RS", "N").at("RUN.XYA")));
  const auto hidden = run("GAP.NPY", gap, "GH", "Y");
  const auto shown = run("GAP.NPY", gap, "GS", "N");
  EXPECT_EQ(segments(hidden.at("RUN.XYA")), size_t(12 * 11 - 2 * 12 + 11 * 11));
  EXPECT_TRUE(hidden.at("RUN.XYA") == shown.at("RUN.XYA"));
}

// Choosing a grid at item 2 or reading a parameter file that names one
// fills the sizes, rates and origin, and the entry line says where they came
// from; a damaged one says that instead.
TEST_F(GridFiles, TheMenuTakesTheSizesFromTheFileAndSaysSo) {
  writeRaster(dir / "DEM.TIF", "GTiff", fractionGrid(), GDT_Float32, RasterPlace{1005, 2005, 10});
  writeFile(dir / "DEM.CFG", parameterFile("DEM.TIF", 3, 2));
  writeFile(dir / "BAD.NPY", "\x93NUMPY but no more");
  struct Case {
    std::string keys;
    std::vector<std::string> shown;
  } cases[] = {
      {"2{Enter}*.TIF{Enter}{Down}{Enter}",
       {"2|Data file name (*.DAT) DEM.TIF       L|Reduced rate (Y-axis)  10",
        "4|Data number (Y-axis)   6             N|Real value of Y(0)     2005",
        "5|Data number (X-axis)   9             O|Real value of X(0)     1005", "GRID 9 x 6 FROM THE FILE"}},
      {"0{Enter}DEM.CFG{Enter}{Down}{Enter}1{Enter}",
       {"4|Data number (Y-axis)   6", "5|Data number (X-axis)   9", "GRID 9 x 6 FROM THE FILE"}},
      {"2{Enter}*.NPY{Enter}{Down}{Enter}", {"GRID FILE IS DAMAGED: BAD.NPY"}},
  };
  for (const Case& c : cases) {
    writeFile(dir / "keys.txt", c.keys);
    ASSERT_EQ(runProgram(dir, "--keys keys.txt --screen-text screen.txt </dev/null"), 0);
    const std::string screen = readBytes(dir / "screen.txt");
    for (const std::string& text : c.shown)
      EXPECT_NE(screen.find(text), std::string::npos) << c.keys << ": " << text << "\n" << screen;
  }
}

}  // namespace
