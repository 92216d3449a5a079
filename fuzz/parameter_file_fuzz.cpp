// The parameter-file reader on any bytes: a message or the settings, never a
// crash; whatever it read, written out and read back, gives the same settings
// (reals as their seven-digit forms read back).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/parameter_file.h"
#include "core/number_format.h"
#include "core/run_failure.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"

namespace {

using namespace kolven;

// The value a real has after one trip through the file. Seven digits can move it: 16777216 comes
// back as 16777220.
float throughFile(float v) { return parseLeadingNumber(bareForm(v)); }

// Not a value a read can give, so a field left unread shows.
ParameterSet marked() {
  ParameterSet p;
  p.dataFileName = p.outputBaseName = p.normalization = p.dbTransform = p.runMode = p.hiddenLine = p.titleY = p.titleX =
      "(unread)";
  p.ny = p.nx = p.stepY = p.stepX = -7777;
  // Finite, so a field the reader never reached still passes the finite checks, and short enough
  // to keep all its digits in the file.
  p.lowerCutoffDb = p.heightFactor = p.azimuthDeg = p.elevationDeg = p.contourSpacing = p.reducedRateY =
      p.reducedRateX = p.realY0 = p.realX0 = -7.777e-7f;
  return p;
}

// The order of the arguments matters: only the reals of the written side are passed through the
// seven-digit form, while texts and counts must match exactly. A new setting has to be added to
// these lists and to marked, or a loss of it goes unnoticed.
void requireSameAfterFile(const ParameterSet& written, const ParameterSet& read) {
  for (auto text : {&ParameterSet::dataFileName, &ParameterSet::outputBaseName, &ParameterSet::normalization,
                    &ParameterSet::dbTransform, &ParameterSet::runMode, &ParameterSet::hiddenLine,
                    &ParameterSet::titleY, &ParameterSet::titleX})
    FUZZ_REQUIRE(written.*text == read.*text);
  for (auto count : {&ParameterSet::ny, &ParameterSet::nx, &ParameterSet::stepY, &ParameterSet::stepX})
    FUZZ_REQUIRE(written.*count == read.*count);
  for (auto real : {&ParameterSet::lowerCutoffDb, &ParameterSet::heightFactor, &ParameterSet::azimuthDeg,
                    &ParameterSet::elevationDeg, &ParameterSet::contourSpacing, &ParameterSet::reducedRateY,
                    &ParameterSet::reducedRateX, &ParameterSet::realY0, &ParameterSet::realX0}) {
    // Comes before the comparison so that a NaN, which equals nothing, is reported as what it is.
    FUZZ_REQUIRE(std::isfinite(read.*real));
    FUZZ_REQUIRE(throughFile(written.*real) == read.*real);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kolven::fuzz::Scratch scratch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParameterSet p = marked();
  p.parameterFileName = scratch.file("IN.CFG");
  kolven::testing::writeBytes(p.parameterFileName, bytes);
  try {
    // A refusal does not end the input: the settings read up to then, with marks in the rest, go
    // through the same checks and the same round trip.
    readParameterFile(p);
  } catch (const RunFailure& refused) {
    FUZZ_REQUIRE(!refused.message.empty() && refused.message.size() <= 38);  // what was read stays
  }

  for (auto real : {&ParameterSet::lowerCutoffDb, &ParameterSet::heightFactor, &ParameterSet::azimuthDeg,
                    &ParameterSet::elevationDeg, &ParameterSet::contourSpacing, &ParameterSet::reducedRateY,
                    &ParameterSet::reducedRateX, &ParameterSet::realY0, &ParameterSet::realX0})
    FUZZ_REQUIRE(std::isfinite(p.*real));

  // A second name, so that the read back takes what was written here and not the fuzzed bytes.
  p.parameterFileName = scratch.file("OUT.CFG");
  try {
    writeParameterFile(p);
  } catch (const RunFailure& refused) {
    // The one refusal a write may give; any other message breaks the property.
    FUZZ_REQUIRE(refused.message == "A TEXT HOLDS A QUOTE: NOT SAVED");
    return 0;
  }
  ParameterSet back = marked();
  // Starts from the marks and not from a copy of p, so a value the second read misses cannot match
  // by accident.
  back.parameterFileName = p.parameterFileName;
  try {
    readParameterFile(back);
  } catch (const RunFailure&) {
    FUZZ_REQUIRE(false);  // what the program wrote it reads
  }
  requireSameAfterFile(p, back);
  return 0;
}
