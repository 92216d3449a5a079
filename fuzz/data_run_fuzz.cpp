// The data-file reader (or the table reader) on fuzzed settings and bytes, then the whole run on
// what it accepted: a read ends in a message or in a grid whose every height,
// extreme and level count is one a figure can use; a run on it ends in a
// message or in files without a non-finite number, and the line-data writer's
// last guard against one never has to act.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "core/run_failure.h"
#include "data/conditioning.h"
#include "data/data_reader.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "platform/machine.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#include "run/generation_driver.h"

namespace {

using namespace kolven;

constexpr size_t kSettingsBytes = 6 + 7 * 4;
constexpr const char* kExtensions[] = {".XYA", ".XYC", ".XYB", ".XY", ".PKA", ".PKC", ".PKB"};

// Settings hold finite reals only: the menu and the parameter file refuse others.
float realAt(const uint8_t* at) {
  float v;
  std::memcpy(&v, at, sizeof v);
  return std::isfinite(v) ? v : 1.0f;
}

ParameterSet settingsFrom(const uint8_t* s, const std::string& dataFile, const std::string& base) {
  ParameterSet p;
  p.dataFileName = dataFile;
  p.outputBaseName = base;
  p.nx = int16_t(1 + s[0] % 16);
  p.ny = int16_t(1 + s[1] % 16);
  p.stepX = int16_t(1 + s[2] % 4);
  p.stepY = int16_t(1 + (s[2] >> 4) % 4);
  p.normalization = s[3] & 1 ? "MAX" : "N";
  p.dbTransform = s[3] & 2 ? "Y" : "N";
  p.runMode = s[3] & 4 ? "M" : "S";
  p.hiddenLine = s[3] & 8 ? "Y" : "N";
  p.azimuthDeg = float(s[4]) * 2;
  p.elevationDeg = float(s[5] % 91);
  const uint8_t* r = s + 6;
  p.lowerCutoffDb = realAt(r);
  p.heightFactor = realAt(r + 4);
  p.contourSpacing = realAt(r + 8);
  p.reducedRateX = realAt(r + 12);
  p.reducedRateY = realAt(r + 16);
  p.realX0 = realAt(r + 20);
  p.realY0 = realAt(r + 24);
  return p;
}

// Heights are finite, or holes of a grid that says it has them.
void requireUsableGrid(const SurfaceGrid& grid) {
  bool holes = false;
  for (int i = 1; i <= grid.pointsX; ++i)
    for (int j = 1; j <= grid.pointsY; ++j) {
      FUZZ_REQUIRE(std::isfinite(grid.z(i, j)) || (grid.hasHoles && std::isnan(grid.z(i, j))));
      holes |= std::isnan(grid.z(i, j));
    }
  FUZZ_REQUIRE(holes == grid.hasHoles);
  FUZZ_REQUIRE(std::isfinite(grid.recordedMax) && std::isfinite(grid.recordedMin));
  FUZZ_REQUIRE(contourLevelCount(grid) <= kMaxContourLevels);
  const HeightExtent e = heightExtent(grid);
  FUZZ_REQUIRE(std::isfinite(float(double(e.highest) - e.lowest)));
}

void requireFiniteFiles(const kolven::fuzz::Scratch& scratch) {
  for (const char* ext : kExtensions) {
    const std::filesystem::path file = scratch.file(std::string("RUN") + ext);
    if (!std::filesystem::exists(file)) continue;
    const std::string bytes = kolven::testing::readBytes(file);
    FUZZ_REQUIRE(bytes.find("INF") == std::string::npos && bytes.find("NAN") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kolven::fuzz::Scratch scratch;
  if (size < kSettingsBytes) return 0;
  // Bits 4 and 5 of the choices byte read the bytes as a CSV or TSV table:
  // grids with holes through the whole run.
  const char* kDataNames[] = {"IN.DAT", "IN.CSV", "IN.TSV", "IN.DAT"};
  const std::string dataFile = scratch.file(kDataNames[(data[3] >> 4) & 3]);
  kolven::testing::writeBytes(
      dataFile, std::string_view(reinterpret_cast<const char*>(data) + kSettingsBytes, size - kSettingsBytes));
  for (const char* ext : kExtensions) {
    std::error_code ignored;
    std::filesystem::remove(scratch.file(std::string("RUN") + ext), ignored);
  }
  ParameterSet p = settingsFrom(data, dataFile, scratch.file("RUN"));
  setRemainders(p);

  platform::Machine machine;
  platform::ScriptedPresenter keys;
  machine.presenter = &keys;
  platform::ScopedMachine installed(machine);

  SurfaceGrid grid;
  try {
    loadSurfaceGrid(p, grid);
  } catch (const RunFailure& f) {
    FUZZ_REQUIRE(!f.message.empty() && f.message.size() <= 38);
    return 0;
  }
  requireUsableGrid(grid);

  keys.type("N");  // the overview's copy question
  keys.push(platform::Key::of(platform::KeyKind::Enter));
  LastRun driver;
  const ParameterSet before = p;
  try {
    startRun(p, driver);
  } catch (const RunFailure& refused) {
    FUZZ_REQUIRE(!refused.message.empty() && refused.message.size() <= 38);
    FUZZ_REQUIRE(refused.message.rfind("NUMBER OUT OF RANGE IN ", 0) != 0);
  } catch (const platform::StopSignal&) {
    FUZZ_REQUIRE(false);  // every key the run asks for is there
  }
  FUZZ_REQUIRE(p.heightFactor == before.heightFactor && p.azimuthDeg == before.azimuthDeg &&
               p.elevationDeg == before.elevationDeg);
  requireFiniteFiles(scratch);
  return 0;
}
