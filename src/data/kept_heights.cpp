#include "data/kept_heights.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/failure_messages.h"
#include "core/number_format.h"
#include "core/ordered_work.h"
#include "core/run_failure.h"
#include "data/item_scanner.h"
#include "platform/platform.h"

namespace kolven {
namespace {

constexpr size_t kReadChunkBytes = 256 * 1024;
constexpr size_t kSearchBytes = 4096;

// How the scan of a piece ended: at its end, at the end of the data, or at a
// fault met after the values it holds.
enum class PieceEnd { Complete, DataEnd, TooLong, NotText, OutOfRange, ReadFailed };

struct PieceResult {
  std::vector<float> values;
  PieceEnd end = PieceEnd::Complete;
};

// Piece k covers the bytes from the first place at or after k * pieceBytes
// where an item begins up to the same place of the next piece. A piece whose
// stretch holds no such place is empty: the piece before holds its bytes. The
// last piece runs to the end of the file, however long it has grown.
struct Pieces {
  int64_t bytes = 0;
  int count = 0;
  int64_t nominalStart(int k) const { return int64_t(k) * bytes; }
  int64_t nominalEnd(int k) const { return k + 1 == count ? INT64_MAX : int64_t(k + 1) * bytes; }
};

enum class Search { Found, None, Failed };

// The first place in [from, before) where an item begins, from the bytes
// around it.
Search findItemStart(platform::FileReader& file, int64_t from, int64_t before, int64_t& start) {
  char bytes[kSearchBytes];
  int64_t offset = from - 1;  // bytes[0] is the byte before the first place looked at
  while (offset + 1 < before) {
    const std::optional<size_t> got = file.readAt(offset, bytes, sizeof bytes);
    if (!got) return Search::Failed;
    if (*got < 2) return Search::None;
    for (size_t i = 1; i < *got && offset + int64_t(i) < before; ++i) {
      if (ItemScanner::startsItem(bytes[i - 1], bytes[i])) {
        start = offset + int64_t(i);
        return Search::Found;
      }
    }
    offset += int64_t(*got) - 1;
  }
  return Search::None;
}

// The bytes of one piece for its scanner, read where they lie: as they are up
// to the nominal end, then up to the first place where an item begins, which
// is looked for only once the scanner gets that far. On the calling thread
// (one thread) a stop is noticed between reads.
class PieceSource {
 public:
  PieceSource(platform::FileReader& file, int64_t start, int64_t nominalEnd, const std::atomic<bool>& abandoned,
              std::thread::id callingThread)
      : file_(file), next_(start), nominalEnd_(nominalEnd), abandoned_(abandoned), callingThread_(callingThread) {}

  bool failed() const { return failed_; }

  size_t operator()(char* into, size_t size) {
    if (std::this_thread::get_id() == callingThread_) platform::checkStop();
    if (failed_ || abandoned_.load(std::memory_order_relaxed)) return 0;
    if (next_ == nominalEnd_ && end_ < 0) {
      switch (findItemStart(file_, nominalEnd_, INT64_MAX, end_)) {
        case Search::Found:
          break;
        case Search::None:
          end_ = INT64_MAX;  // the piece runs to the end of the file
          break;
        case Search::Failed:
          failed_ = true;
          return 0;
      }
    }
    const int64_t end = next_ < nominalEnd_ ? nominalEnd_ : end_;
    if (next_ >= end) return 0;
    const std::optional<size_t> got = file_.readAt(next_, into, size_t(std::min<int64_t>(int64_t(size), end - next_)));
    if (!got) {
      failed_ = true;
      return 0;
    }
    next_ += int64_t(*got);
    return *got;
  }

 private:
  platform::FileReader& file_;
  int64_t next_;
  const int64_t nominalEnd_;
  const std::atomic<bool>& abandoned_;
  const std::thread::id callingThread_;
  int64_t end_ = -1;  // where the next piece begins, once looked for
  bool failed_ = false;
};

// Scans piece k with the one item scanner and parses its values, at most
// `wanted` of them: no piece holds more items than the run reads.
void scanPiece(platform::FileReader& file, const Pieces& pieces, int k, int64_t wanted,
               const std::atomic<bool>& abandoned, std::thread::id callingThread, PieceResult& result) {
  result.values.clear();
  result.end = PieceEnd::Complete;
  if (abandoned.load(std::memory_order_relaxed)) return;
  int64_t start = 0;
  if (k > 0) {
    switch (findItemStart(file, pieces.nominalStart(k), pieces.nominalEnd(k), start)) {
      case Search::Found:
        break;
      case Search::None:
        return;
      case Search::Failed:
        result.end = PieceEnd::ReadFailed;
        return;
    }
  }
  PieceSource source(file, start, pieces.nominalEnd(k), abandoned, callingThread);
  ItemScanner scanner([&source](char* into, size_t size) { return source(into, size); },
                      size_t(std::clamp<int64_t>(pieces.bytes, 64, kReadChunkBytes)));
  std::string_view item;
  while (int64_t(result.values.size()) < wanted) {
    const ItemScanner::Next next = scanner.next(item);
    if (next == ItemScanner::Next::Item) {
      const std::optional<float> value = parseNumberInRange(item);
      if (!value) {
        result.end = PieceEnd::OutOfRange;
        break;
      }
      result.values.push_back(*value);
      continue;
    }
    if (next == ItemScanner::Next::End && scanner.endedAtMark()) result.end = PieceEnd::DataEnd;
    if (next == ItemScanner::Next::TooLong) result.end = PieceEnd::TooLong;
    if (next == ItemScanner::Next::NotText) result.end = PieceEnd::NotText;
    break;
  }
  // The last value before a failed read may be cut short: none of the piece counts.
  if (source.failed()) {
    result.values.clear();
    result.end = PieceEnd::ReadFailed;
  }
}

// Numbers the items as they come, column by column, and keeps every
// step-th column and row.
class KeptHeights {
 public:
  KeptHeights(const ParameterSet& params, SurfaceGrid& grid)
      : ny_(params.ny), stepX_(params.stepX), stepY_(params.stepY), grid_(grid) {}

  void take(const float* values, int64_t count) {
    while (count > 0) {
      const int inColumn = int(std::min<int64_t>(count, ny_ - row_));
      if (column_ % stepX_ == 0) {
        float* kept = &grid_.z(column_ / stepX_ + 1, 1);
        if (stepY_ == 1) {
          std::copy(values, values + inColumn, kept + row_);
        } else {
          // The first kept row at or after row_.
          for (int row = (row_ + stepY_ - 1) / stepY_ * stepY_; row < row_ + inColumn; row += stepY_)
            kept[row / stepY_] = values[row - row_];
        }
      }
      values += inColumn;
      count -= inColumn;
      row_ += inColumn;
      if (row_ == ny_) {
        row_ = 0;
        ++column_;
      }
    }
  }

 private:
  const int ny_, stepX_, stepY_;
  SurfaceGrid& grid_;
  int column_ = 0;
  int row_ = 0;
};

// The refusal for the fault that ends a piece, after `read` items of the file.
RunFailure faultAfter(int64_t read, int64_t wanted, PieceEnd end, const std::string& fileName) {
  const std::string item = std::to_string(read + 1);
  switch (end) {
    case PieceEnd::TooLong:
      return failure(Failure::ValueTooLong, {item});
    case PieceEnd::NotText:
      return failure(Failure::DataFileNotText, {fileName});
    case PieceEnd::OutOfRange:
      return failure(Failure::ValueOutOfRange, {item});
    case PieceEnd::ReadFailed:
      return failure(Failure::CannotRead, {fileName});
    case PieceEnd::Complete:
    case PieceEnd::DataEnd:
      break;
  }
  return dataEndsEarly(read, wanted);
}

}  // namespace

void readKeptHeights(const ParameterSet& params, platform::FileReader& file, SurfaceGrid& grid,
                     const ReadPieces& split) {
  const int64_t wanted = int64_t(params.nx) * params.ny;
  Pieces pieces;
  pieces.bytes = std::max<int64_t>(split.pieceBytes, 1);
  pieces.count = int(std::clamp<int64_t>((file.size() + pieces.bytes - 1) / pieces.bytes, 1, INT_MAX));
  const int threads = std::min(workerCount(split.threads), pieces.count);
  const int window = 2 * threads;
  std::vector<PieceResult> results(size_t(std::max(window, 1)));
  std::atomic<bool> abandoned = false;
  const std::thread::id callingThread = std::this_thread::get_id();

  KeptHeights kept(params, grid);
  int64_t number = 0;
  runInOrder(
      pieces.count, threads, window,
      [&](int k, int slot) { scanPiece(file, pieces, k, wanted, abandoned, callingThread, results[size_t(slot)]); },
      [&](int, int slot) {
        const PieceResult& piece = results[size_t(slot)];
        const int64_t taken = std::min(int64_t(piece.values.size()), wanted - number);
        kept.take(piece.values.data(), taken);
        number += taken;
        if (number < wanted && piece.end == PieceEnd::Complete) return true;
        // The pieces still being scanned are dropped.
        abandoned = true;
        if (number < wanted) throw faultAfter(number, wanted, piece.end, params.dataFileName);
        return false;  // every value is in
      });
  if (number < wanted) throw dataEndsEarly(number, wanted);
}

}  // namespace kolven
