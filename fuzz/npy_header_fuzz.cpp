// Any bytes as a NumPy .npy file: the header's reader gives a layout the
// file can hold or a refusal, and reading the file ends in a message or in a
// grid of finite heights and holes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/npy_header.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "grid_fuzz_read.h"
#include "support/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolven;
  static fuzz::Scratch scratch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const NpyHeader header = parseNpyHeader(bytes);
  if (header.layout) {
    const NpyLayout& l = *header.layout;
    FUZZ_REQUIRE(l.itemBytes == 1 || l.itemBytes == 2 || l.itemBytes == 4 || l.itemBytes == 8);
    FUZZ_REQUIRE(l.rows >= 0 && l.columns >= 0);
    FUZZ_REQUIRE(l.dataOffset >= 10 && l.dataOffset <= int64_t(size) && l.dataOffset <= kMaxNpyHeaderBytes);
  }
  const std::string file = scratch.file("F.NPY");
  testing::writeBytes(file, std::string(bytes));
  fuzz::readWholeGridFile(file);
  return 0;
}
