/*
 * Reads a grid of heights from a delimited text table, streamed in chunks. The constructor runs
 * survey, which tells the layout from the first line, checks the cells and fills the shape;
 * readKept then goes through the file again and stores the wanted points. Each pass makes its own
 * TableLines, which starts at byte 0 of the shared file reader. A matrix may be flipped on either
 * axis, while the points of a long table are placed through sorted coordinate lists.
 */
#include "data/table_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "core/failure_messages.h"
#include "core/number_format.h"
#include "data/kept_rows.h"
#include "platform/files.h"

namespace kolven {

namespace {

constexpr size_t kChunkBytes = 64 << 10;
// A row of 32767 cells of long numbers fits in far less.
constexpr size_t kMaxLineBytes = 16 << 20;
// How far a coordinate may stand from its place on an even spacing, in cells:
// decimal coordinates are seldom exact in binary.
constexpr double kSpacingTolerance = 1e-3;

// The lines of the table one after the other, read in chunks; blank lines and
// those starting with # passed over.
class TableLines {
 public:
  // Both references are kept, so the file and the name must outlive this object.
  TableLines(platform::FileReader& file, const std::string& name) : file_(file), name_(name) {}

  // The next line with content and its number in the file (from 1).
  bool next(std::string_view& line, int64_t& number) {
    // The view points into buffer_ and holds only until the next call, which may move the bytes;
    // cells split from it share that limit.
    for (;;) {
      if (!nextLine(line)) return false;
      number = number_;
      size_t first = line.find_first_not_of(" \t");
      if (first == std::string_view::npos || line[first] == '#') continue;
      return true;
    }
  }

 private:
  // Consumed bytes are dropped first, so the buffer starts at the unfinished line. Only a read of
  // zero bytes marks the end; a short read does not.
  void refill() {
    buffer_.erase(0, begin_);
    begin_ = 0;
    const size_t had = buffer_.size();
    buffer_.resize(had + kChunkBytes);
    const std::optional<size_t> got = file_.readAt(offset_, buffer_.data() + had, kChunkBytes);
    if (!got) throw failure(Failure::CannotRead, {name_});
    buffer_.resize(had + *got);
    offset_ += int64_t(*got);
    if (*got == 0) ended_ = true;
    if (had == 0 && offset_ == int64_t(*got) && buffer_.starts_with("\xEF\xBB\xBF")) begin_ = 3;  // a byte order mark
  }

  bool nextLine(std::string_view& line) {
    size_t end;
    for (;;) {
      end = buffer_.find_first_of("\r\n", begin_);
      // A CR at the end of the bytes in hand may be followed by its LF.
      const bool whole = end != std::string::npos && !(buffer_[end] == '\r' && end + 1 == buffer_.size() && !ended_);
      if (whole) break;
      if (ended_) {
        if (begin_ == buffer_.size()) return false;
        end = buffer_.size();
        break;
      }
      // number_ counts finished lines, so the unfinished one is number_ + 1. Stopping here bounds
      // the buffer when a file has no line ends at all.
      if (buffer_.size() - begin_ > kMaxLineBytes)
        throw failure(Failure::TableLineTooLong, {std::to_string(number_ + 1)});
      refill();
    }
    ++number_;
    line = std::string_view(buffer_).substr(begin_, end - begin_);
    if (line.size() > kMaxLineBytes) throw failure(Failure::TableLineTooLong, {std::to_string(number_)});
    // Blank and # lines are checked too, since next passes them over only afterwards.
    for (char c : line)
      if ((uint8_t(c) < 32 && c != '\t') || c == 127) throw failure(Failure::DataFileNotText, {name_});
    begin_ = end;
    if (begin_ < buffer_.size()) {
      // CR LF, LF and a lone CR each end one line. Taking the LF of a pair separately would add an
      // empty line and put the line numbers in messages out.
      const bool cr = buffer_[begin_] == '\r';
      ++begin_;
      if (cr && begin_ < buffer_.size() && buffer_[begin_] == '\n') ++begin_;
    }
    return true;
  }

  platform::FileReader& file_;
  const std::string& name_;
  std::string buffer_;
  size_t begin_ = 0;
  int64_t offset_ = 0;
  int64_t number_ = 0;
  bool ended_ = false;
};

// The cells of a line: split at the separator outside double quotes, blanks
// round them and the quotes taken away.
void splitCells(std::string_view line, char separator, std::vector<std::string_view>& cells) {
  cells.clear();
  size_t start = 0;
  // With a comma as separator, "a,b",2 gives the cells a,b and 2. The state starts afresh on each
  // line, so a quoted cell cannot run over a line break.
  bool quoted = false;
  auto add = [&](size_t end) {
    std::string_view cell = line.substr(start, end - start);
    const char* blanks = separator == '\t' ? " " : " \t";
    const size_t first = cell.find_first_not_of(blanks);
    cell = first == std::string_view::npos ? std::string_view()
                                           : cell.substr(first, cell.find_last_not_of(blanks) - first + 1);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
    cells.push_back(cell);
  };
  for (size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') quoted = !quoted;
    if (line[k] == separator && !quoted) {
      add(k);
      start = k + 1;
    }
  }
  add(line.size());
}

bool isHole(std::string_view cell) {
  if (cell.empty()) return true;
  if (cell.size() > 3) return false;
  std::string upper;
  for (char c : cell) upper.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
  return upper == "NAN" || upper == "NA" || upper == "N/A";
}

enum class CellKind { Number, Hole, Text, OutOfRange };

// value is NaN for every kind but Number, so readMatrix and readLong can store it without looking
// at kind.
struct Cell {
  CellKind kind = CellKind::Text;
  float value = NAN;
};

// A value cell: a number in the form the text data file takes, a hole, or neither.
Cell valueCell(std::string_view cell) {
  if (isHole(cell)) return {CellKind::Hole, NAN};
  size_t consumed = 0;
  const std::optional<float> value = parseNumberInRange(cell, &consumed);
  // The whole cell must be used up, so 12abc is text. Testing this first leaves OutOfRange for
  // cells that were used up but gave no value.
  if (consumed == 0 || consumed != cell.size()) return {CellKind::Text, NAN};
  if (!value) return {CellKind::OutOfRange, NAN};
  return {CellKind::Number, *value};
}

// A coordinate, in double precision: the cell must be a number.
std::optional<double> coordinateCell(std::string_view cell) {
  size_t consumed = 0;
  parseLeadingNumber(cell, &consumed);
  if (consumed == 0 || consumed != cell.size()) return std::nullopt;
  // from_chars takes a minus sign but no plus, so +2.5 would otherwise be refused.
  if (cell.front() == '+') cell.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Coordinates in the file's order on an even spacing: the cell size, and
// whether they run downwards. Nothing when they are not evenly spaced.
struct Spacing {
  double cell = 1, first = 0;
  bool descending = false;
};
std::optional<Spacing> evenSpacing(const std::vector<double>& c) {
  Spacing s;
  if (c.empty()) return s;
  // The smaller end is the origin whichever way the coordinates run: 30, 20, 10 gives first 10,
  // cell 10 and descending true.
  s.first = std::min(c.front(), c.back());
  if (c.size() == 1) return s;
  const double step = (c.back() - c.front()) / double(c.size() - 1);
  // Equal ends give step 0, as in 1, 2, 1, and cannot be an axis. The negated tests here and below
  // also turn away NaN.
  if (!(step != 0) || !std::isfinite(step)) return std::nullopt;
  // Each coordinate is held against its place counted from the first, so small errors cannot add
  // up. With 0, 0.5, 1 the step is 0.5 and each may be off by 0.0005.
  for (size_t k = 0; k < c.size(); ++k)
    if (!(std::fabs(c[k] - (c.front() + double(k) * step)) <= kSpacingTolerance * std::fabs(step))) return std::nullopt;
  s.cell = std::fabs(step);
  s.descending = step < 0;
  return s;
}

std::string count(int64_t n) { return std::to_string(n); }

class TableSource final : public GridSource {
 public:
  TableSource(const std::string& name, const std::string& file, char separator) : name_(name), separator_(separator) {
    if (!file_.open(file)) throw failure(Failure::NoFile, {name});
    survey();
  }

  const GridShape& shape() const override { return shape_; }

  void readKept(const KeptPart& part, SurfaceGrid& grid) override {
    if (long_)
      readLong(part, grid, false);
    else
      readMatrix(part, grid);
    // Holes are looked for in the stored heights, so one in a skipped row or column does not
    // count.
    for (int i = 1; i <= grid.pointsX && !grid.hasHoles; ++i)
      for (int j = 1; j <= grid.pointsY; ++j) grid.hasHoles |= std::isnan(grid.z(i, j));
  }

 private:
  enum class First { Data, Names, Coordinates };

  // The first line tells the layout and what it is.
  First firstLine(const std::vector<std::string_view>& cells) const {
    // For example ",10,20" gives Coordinates, "x,y,z" gives Names and "1,NA,3" gives Data, because
    // a hole is not text.
    bool anyText = false, restNumbers = cells.size() >= 2;
    for (size_t k = 0; k < cells.size(); ++k) {
      const bool number = coordinateCell(cells[k]).has_value();
      if (!number && !isHole(cells[k])) anyText = true;
      if (k > 0 && !number) restNumbers = false;
    }
    if (restNumbers && !coordinateCell(cells[0])) return First::Coordinates;
    return anyText ? First::Names : First::Data;
  }

  void refuseCell(int64_t line, size_t k, CellKind kind) const {
    throw failure(kind == CellKind::OutOfRange ? Failure::TableNumberOutOfRange : Failure::TableCellNotNumber,
                  {count(line), count(int64_t(k) + 1)});
  }

  double coordinate(int64_t line, const std::vector<std::string_view>& cells, size_t k) const {
    const std::optional<double> c = coordinateCell(cells[k]);
    // refuseCell always throws, which is what makes the dereference below valid.
    if (!c) refuseCell(line, k, CellKind::Text);
    return *c;
  }

  void requireCells(int64_t line, size_t have, size_t want) const {
    if (have != want)
      throw failure(Failure::TableLineUneven, {count(line), count(int64_t(have)), count(int64_t(want))});
  }

  Spacing spacingOf(const std::vector<double>& c, Failure uneven) const {
    const std::optional<Spacing> s = evenSpacing(c);
    if (!s) throw failure(uneven, {name_});
    return *s;
  }

  // The first reading: the layout, the sizes, the coordinates; every cell
  // checked, so that a run fails on nothing the choice did not.
  void survey() {
    TableLines lines(file_, name_);
    std::string_view line;
    int64_t number = 0;
    if (!lines.next(line, number)) throw failure(Failure::EmptyFile, {name_});
    std::vector<std::string_view> cells;
    splitCells(line, separator_, cells);
    const First first = firstLine(cells);
    width_ = cells.size();
    // Three cells mean X, Y, value unless the line is one of coordinates, so a matrix three
    // columns wide without coordinates is read as a long table.
    long_ = width_ == 3 && first != First::Coordinates;
    coordinates_ = first == First::Coordinates;
    headerLines_ = first == First::Data ? 0 : 1;
    if (long_) return surveyLong(first == First::Data);

    std::vector<double> xs, ys;
    if (coordinates_)
      for (size_t k = 1; k < cells.size(); ++k) xs.push_back(coordinate(number, cells, k));
    const size_t columns = coordinates_ ? width_ - 1 : width_;
    if (columns > size_t(kMaxGridSide)) throw failure(Failure::GridTooManyCells);
    int64_t rows = 0;
    // A first line that is data has already been read and split, so the flag lets it through the
    // loop once before another line is fetched.
    bool data = first == First::Data;
    while (data || lines.next(line, number)) {
      if (!data) splitCells(line, separator_, cells);
      data = false;
      requireCells(number, cells.size(), width_);
      if (++rows > kMaxGridSide) throw failure(Failure::GridTooManyCells);
      if (coordinates_) ys.push_back(coordinate(number, cells, 0));
      for (size_t k = coordinates_ ? 1 : 0; k < cells.size(); ++k) {
        const Cell c = valueCell(cells[k]);
        if (c.kind == CellKind::Text || c.kind == CellKind::OutOfRange) refuseCell(number, k, c.kind);
        anyValue_ |= c.kind == CellKind::Number;
      }
    }
    if (rows == 0 || !anyValue_) throw failure(Failure::GridHasNoValue, {name_});
    shape_.columns = int32_t(columns);
    shape_.rows = int32_t(rows);
    if (coordinates_) {
      const Spacing x = spacingOf(xs, Failure::TableUnevenX), y = spacingOf(ys, Failure::TableUnevenY);
      flipX_ = x.descending;
      flipY_ = y.descending;
      shape_.cellX = x.cell;
      shape_.cellY = y.cell;
      shape_.firstX = x.first;
      shape_.firstY = y.first;
    }
  }

  // Every distinct coordinate, in order.
  static void note(std::vector<double>& seen, double c) {
    // The list stays sorted and free of duplicates, which lets readLong use a coordinate's index
    // as its column or row. The match is exact, without a tolerance.
    const auto at = std::lower_bound(seen.begin(), seen.end(), c);
    if (at != seen.end() && *at == c) return;
    if (seen.size() == size_t(kMaxGridSide)) throw failure(Failure::GridTooManyCells);
    seen.insert(at, c);
  }

  void surveyLong(bool firstIsData) {
    TableLines lines(file_, name_);
    std::string_view line;
    int64_t number = 0;
    std::vector<std::string_view> cells;
    if (!firstIsData) lines.next(line, number);
    std::optional<double> lastX, lastY;
    while (lines.next(line, number)) {
      splitCells(line, separator_, cells);
      requireCells(number, cells.size(), 3);
      const double x = coordinate(number, cells, 0), y = coordinate(number, cells, 1);
      const Cell c = valueCell(cells[2]);
      if (c.kind == CellKind::Text || c.kind == CellKind::OutOfRange) refuseCell(number, 2, c.kind);
      anyValue_ |= c.kind == CellKind::Number;
      if (lastX != x) note(xs_, x);
      if (lastY != y) note(ys_, y);
      lastX = x;
      lastY = y;
    }
    if (!anyValue_) throw failure(Failure::GridHasNoValue, {name_});
    const Spacing x = spacingOf(xs_, Failure::TableUnevenX), y = spacingOf(ys_, Failure::TableUnevenY);
    shape_.columns = int32_t(xs_.size());
    shape_.rows = int32_t(ys_.size());
    shape_.cellX = x.cell;
    shape_.cellY = y.cell;
    shape_.firstX = x.first;
    shape_.firstY = y.first;
    // This pass must come last, since a point's place is known only once both lists are complete.
    // It never touches part or grid, so empty ones will do.
    readLong(KeptPart{}, nullGrid_, true);
  }

  // The points of the long table: each one's place, checked for a second
  // time it is given; those kept go into the grid.
  void readLong(const KeptPart& part, SurfaceGrid& grid, bool checkOnly) {
    TableLines lines(file_, name_);
    std::string_view line;
    int64_t number = 0;
    std::vector<std::string_view> cells;
    if (headerLines_ > 0) lines.next(line, number);
    std::vector<uint64_t> given;
    if (checkOnly) given.assign((size_t(shape_.columns) * size_t(shape_.rows) + 63) / 64, 0);
    // Points the table leaves out are never written below, so they must be NaN beforehand.
    if (!checkOnly) fillHoles(grid);
    while (lines.next(line, number)) {
      splitCells(line, separator_, cells);
      const double x = coordinate(number, cells, 0), y = coordinate(number, cells, 1);
      // surveyLong put each coordinate in its list and the same text parses to the same double, so
      // lower_bound lands on its own index.
      const int32_t c = int32_t(std::lower_bound(xs_.begin(), xs_.end(), x) - xs_.begin());
      const int32_t r = int32_t(std::lower_bound(ys_.begin(), ys_.end(), y) - ys_.begin());
      if (checkOnly) {
        // With 10 columns, r = 13 and c = 0 give 130, which is bit 2 of word 2.
        const size_t at = size_t(r) * size_t(shape_.columns) + size_t(c);
        if (given[at / 64] >> (at % 64) & 1) throw failure(Failure::TablePointTwice, {cells[0], cells[1]});
        given[at / 64] |= uint64_t(1) << (at % 64);
        continue;
      }
      // nx and ny bound file positions, not grid indices: with stepX 2, columns 0, 2 and 4 go to i
      // = 1, 2 and 3.
      if (c >= part.nx || r >= part.ny || c % part.stepX != 0 || r % part.stepY != 0) continue;
      grid.z(c / part.stepX + 1, r / part.stepY + 1) = valueCell(cells[2]).value;
    }
  }

  static void fillHoles(SurfaceGrid& grid) {
    for (int i = 1; i <= grid.pointsX; ++i)
      for (int j = 1; j <= grid.pointsY; ++j) grid.z(i, j) = NAN;
  }

  void readMatrix(const KeptPart& part, SurfaceGrid& grid) {
    TableLines lines(file_, name_);
    std::string_view line;
    int64_t number = 0;
    std::vector<std::string_view> cells;
    if (headerLines_ > 0) lines.next(line, number);
    const size_t skip = coordinates_ ? 1 : 0;
    for (int32_t d = 0; d < shape_.rows && lines.next(line, number); ++d) {
      // d counts lines as they come, r from the smallest Y: with 10 rows running downwards, d = 0
      // is r = 9.
      const int32_t r = flipY_ ? shape_.rows - 1 - d : d;
      if (r >= part.ny || r % part.stepY != 0) continue;
      splitCells(line, separator_, cells);
      const int j = r / part.stepY + 1;
      for (int i = 1; i <= grid.pointsX; ++i) {
        const int32_t c = fileColumn(part, i);
        // The index relies on survey having found width_ cells in every line; skip steps over the
        // Y coordinate.
        grid.z(i, j) = valueCell(cells[skip + size_t(flipX_ ? shape_.columns - 1 - c : c)]).value;
      }
    }
  }

  std::string name_;
  char separator_;
  platform::FileReader file_;
  GridShape shape_;
  // Cells in the first line, the Y coordinate included; every line of a matrix must have as many.
  size_t width_ = 0;
  bool long_ = false, coordinates_ = false, anyValue_ = false;
  bool flipX_ = false, flipY_ = false;
  int headerLines_ = 0;
  // Filled for a long table only; a matrix leaves them empty.
  std::vector<double> xs_, ys_;
  // Passed to readLong for the checking pass and never written to.
  SurfaceGrid nullGrid_;
};

}  // namespace

std::unique_ptr<GridSource> openTableSource(const std::string& name, const std::string& file, char separator) {
  return std::make_unique<TableSource>(name, file, separator);
}

}  // namespace kolven
