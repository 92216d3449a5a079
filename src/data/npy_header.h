#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace kolven {

// What the header of a NumPy .npy file says of its array, as far as the
// program can read it.
struct NpyLayout {
  enum class Kind { Float, Signed, Unsigned, Bool };
  Kind kind = Kind::Float;
  int itemBytes = 0;  // 1, 2, 4 or 8 (2 and 4 and 8 for floats)
  bool bigEndian = false;
  bool fortranOrder = false;  // columns whole, one after the other
  int64_t rows = 0, columns = 0;
  int64_t dataOffset = 0;  // where the values start in the file
};

// Why a header cannot be read.
enum class NpyRefusal { Damaged, TypeNotRead, NotTwoDimensional };

struct NpyHeader {
  std::optional<NpyLayout> layout;
  NpyRefusal refusal = NpyRefusal::Damaged;
};

// The bytes a header may take at most, magic and length included.
constexpr int64_t kMaxNpyHeaderBytes = 64 * 1024;

// Reads the magic, the version, the length and the header's dictionary (a
// small Python literal: {'descr': '<f4', 'fortran_order': False, 'shape':
// (3, 4), }) from the file's first bytes. A structured, object, text,
// complex or date type is TypeNotRead; a shape of other than two sizes
// NotTwoDimensional; anything else amiss Damaged.
NpyHeader parseNpyHeader(std::string_view start);

}  // namespace kolven
