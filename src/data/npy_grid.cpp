/*
 * Opens a NumPy array file as a grid source and copies its kept points into the grid. The
 * constructor checks the header and refuses a file too small for its declared values, so the shape
 * is known before any value is read. readKept then splits the kept lines into runs shared among
 * threads; readLines reads each line, decodes the kept items to doubles and narrows them to
 * heights. Each run reports through a slot, and the slots are settled in order.
 */
#include "data/npy_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/failure_messages.h"
#include "core/ordered_work.h"
#include "core/run_failure.h"
#include "data/kept_rows.h"
#include "data/npy_header.h"
#include "platform/files.h"

namespace kolven {

namespace {

// A half has 1 sign, 5 exponent and 10 fraction bits. Exponent 0 goes without the implied 1024, so
// 0x0001 is 2^-24; 0x3c00 has exponent 15 and fraction 0, giving 1024 * 2^-10 = 1.
double halfToDouble(uint16_t h) {
  const int exponent = (h >> 10) & 0x1f;
  const int fraction = h & 0x3ff;
  const double sign = (h & 0x8000) ? -1.0 : 1.0;
  if (exponent == 0) return sign * std::ldexp(fraction, -24);
  if (exponent == 31) return fraction ? NAN : sign * INFINITY;
  return sign * std::ldexp(fraction + 1024, exponent - 25);
}

// Copies the item out because its address may not be aligned for Bits, then reverses its bytes in
// place if asked.
template <typename Bits>
Bits loaded(const char* at, bool swap) {
  Bits bits;
  std::memcpy(&bits, at, sizeof bits);
  if (swap && sizeof bits > 1) {
    unsigned char* b = reinterpret_cast<unsigned char*>(&bits);
    for (size_t k = 0; k < sizeof bits / 2; ++k) std::swap(b[k], b[sizeof bits - 1 - k]);
  }
  return bits;
}

// count values, every step-th item of the bytes, as doubles.
template <typename T>
void decodeAs(const char* bytes, bool swap, int step, int count, double* out) {
  for (int k = 0; k < count; ++k) out[k] = double(loaded<T>(bytes + size_t(k) * size_t(step) * sizeof(T), swap));
}

// Takes the item size as already limited by the header's reader, so the last return of each kind
// stands for the one size left, such as 2-byte floats. A 64-bit integer beyond 2^53 may be rounded
// on its way to double.
void decode(const NpyLayout& l, const char* bytes, int step, int count, double* out) {
  const bool swap = l.bigEndian != (std::endian::native == std::endian::big);
  using K = NpyLayout::Kind;
  switch (l.kind) {
    case K::Float:
      if (l.itemBytes == 4) return decodeAs<float>(bytes, swap, step, count, out);
      if (l.itemBytes == 8) return decodeAs<double>(bytes, swap, step, count, out);
      for (int k = 0; k < count; ++k)
        out[k] = halfToDouble(loaded<uint16_t>(bytes + size_t(k) * size_t(step) * 2, swap));
      return;
    case K::Signed:
      if (l.itemBytes == 1) return decodeAs<int8_t>(bytes, swap, step, count, out);
      if (l.itemBytes == 2) return decodeAs<int16_t>(bytes, swap, step, count, out);
      if (l.itemBytes == 4) return decodeAs<int32_t>(bytes, swap, step, count, out);
      return decodeAs<int64_t>(bytes, swap, step, count, out);
    case K::Unsigned:
      if (l.itemBytes == 1) return decodeAs<uint8_t>(bytes, swap, step, count, out);
      if (l.itemBytes == 2) return decodeAs<uint16_t>(bytes, swap, step, count, out);
      if (l.itemBytes == 4) return decodeAs<uint32_t>(bytes, swap, step, count, out);
      return decodeAs<uint64_t>(bytes, swap, step, count, out);
    case K::Bool:
      for (int k = 0; k < count; ++k) out[k] = bytes[size_t(k) * size_t(step)] != 0 ? 1.0 : 0.0;
      return;
  }
}

class NpySource final : public GridSource {
 public:
  NpySource(const std::string& name, const std::string& file) : name_(name) {
    if (!file_.open(file)) throw failure(Failure::NoFile, {name});
    std::string start(size_t(std::min<int64_t>(file_.size(), kMaxNpyHeaderBytes)), '\0');
    const std::optional<size_t> got = file_.readAt(0, start.data(), start.size());
    if (!got) throw failure(Failure::CannotRead, {name});
    start.resize(*got);
    const NpyHeader header = parseNpyHeader(start);
    if (!header.layout) {
      switch (header.refusal) {
        case NpyRefusal::TypeNotRead:
          throw failure(Failure::GridTypeNotRead, {name});
        case NpyRefusal::NotTwoDimensional:
          throw failure(Failure::GridNotTwoDimensional, {name});
        case NpyRefusal::Damaged:
          break;
      }
      throw failure(Failure::GridFileDamaged, {name});
    }
    layout_ = *header.layout;
    // Checked before the sides are multiplied for the size test and narrowed to 32 bits below.
    if (layout_.rows > kMaxGridSide || layout_.columns > kMaxGridSide) throw failure(Failure::GridTooManyCells);
    if (layout_.rows == 0 || layout_.columns == 0) throw failure(Failure::GridHasNoValue, {name});
    // A file cut short cannot hold the values its header declares.
    if (layout_.dataOffset + layout_.rows * layout_.columns * layout_.itemBytes > file_.size())
      throw failure(Failure::GridFileDamaged, {name});
    shape_.columns = int32_t(layout_.columns);
    shape_.rows = int32_t(layout_.rows);
  }

  const GridShape& shape() const override { return shape_; }

  void readKept(const KeptPart& part, SurfaceGrid& grid) override {
    // Row order holds each row whole, column order each column: the one that
    // is whole is read a line at a time, every step-th value of it kept. Runs
    // of lines go to every core; each fills its own part of the grid, and the
    // first fault in the file's order is the one reported.
    const bool byColumn = layout_.fortranOrder;
    const int lines = byColumn ? grid.pointsX : grid.pointsY;
    const int items = (lines + kLinesPerItem - 1) / kLinesPerItem;
    const int threads = std::min(workerCount(0), items);
    const int window = 2 * threads;
    std::vector<Slot> slots(size_t(std::max(window, 1)));
    runInOrder(
        items, threads, window,
        [&](int item, int slot) {
          Slot& s = slots[size_t(slot)];
          // A slot serves several items in turn, so a fault left by an earlier one is cleared
          // first.
          s.fault.reset();
          try {
            readLines(part, grid, 1 + item * kLinesPerItem, std::min(lines, (item + 1) * kLinesPerItem), s);
          } catch (const RunFailure& fault) {
            // Held rather than thrown here: the in-order step below throws it once the items
            // before it have passed.
            s.fault = fault;
          }
        },
        [&](int, int slot) {
          const Slot& s = slots[size_t(slot)];
          if (s.fault) throw *s.fault;
          grid.hasHoles |= s.holes;
        });
  }

 private:
  static constexpr int kLinesPerItem = 64;

  struct Slot {
    std::optional<RunFailure> fault;
    bool holes = false;
    std::vector<char> bytes;
    std::vector<double> values;
  };

  // Reads kept lines first to last, both included and counted from 1. From the start of each file
  // line it reads along items, so (kept - 1) * step must be below along.
  void readLines(const KeptPart& part, SurfaceGrid& grid, int first, int last, Slot& s) {
    const bool byColumn = layout_.fortranOrder;
    const int along = byColumn ? part.ny : part.nx;
    const int step = byColumn ? part.stepY : part.stepX;
    const int kept = byColumn ? grid.pointsY : grid.pointsX;
    const int64_t lineItems = byColumn ? layout_.rows : layout_.columns;
    s.bytes.resize(size_t(along) * size_t(layout_.itemBytes));
    s.values.resize(size_t(kept));
    KeptRows rows(grid);
    bool holes = false;
    for (int k = first; k <= last; ++k) {
      const int64_t line = byColumn ? fileColumn(part, k) : fileRow(part, k);
      const int64_t at = layout_.dataOffset + line * lineItems * layout_.itemBytes;
      const std::optional<size_t> got = file_.readAt(at, s.bytes.data(), s.bytes.size());
      if (!got) throw failure(Failure::CannotRead, {name_});
      // A short read would leave bytes of the line before in the buffer, to be decoded as values.
      if (*got != s.bytes.size()) throw failure(Failure::GridFileDamaged, {name_});
      decode(layout_, s.bytes.data(), step, kept, s.values.data());
      float* into = byColumn ? &grid.z(k, 1) : rows.row(k);
      for (int n = 1; n <= kept; ++n) {
        const int32_t across = (n - 1) * step;
        const float z = byColumn ? heightOf(s.values[size_t(n - 1)], int32_t(line), across)
                                 : heightOf(s.values[size_t(n - 1)], across, int32_t(line));
        holes |= z != z;  // the rows' own are noted as they are put in
        into[n - 1] = z;
      }
    }
    // Puts in the rows still in the band; holes() covers them only after this.
    if (!byColumn) rows.flush();
    s.holes = holes || rows.holes();
  }

  std::string name_;
  platform::FileReader file_;
  NpyLayout layout_;
  GridShape shape_;
};

}  // namespace

std::unique_ptr<GridSource> openNpySource(const std::string& name, const std::string& file) {
  return std::make_unique<NpySource>(name, file);
}

}  // namespace kolven
