// Any bytes as a CSV table (a first byte of 0 to 127) or a TSV table (128 to
// 255): a message, or a grid of the sizes the table gives with finite
// heights and holes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_scratch.h"
#include "grid_fuzz_read.h"
#include "support/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolven;
  static fuzz::Scratch scratch;
  if (size == 0) return 0;
  const std::string file = scratch.file(data[0] < 128 ? "T.CSV" : "T.TSV");
  testing::writeBytes(file, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  fuzz::readWholeGridFile(file);
  return 0;
}
