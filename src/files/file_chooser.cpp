#include "files/file_chooser.h"

#include <string_view>
#include <vector>

#include "core/file_names.h"
#include "core/number_format.h"
#include "core/screen_layout.h"
#include "core/text_case.h"
#include "core/text_line.h"
#include "files/chooser_layout.h"
#include "files/directory_enumeration.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace kolven {

namespace pf = platform;
using platform::writeAt;

namespace {

constexpr int kCells = 1000;  // cells 0..999, cell 0 always empty
constexpr int kMaxEntries = kCells - 1;
constexpr int kCellsPerPage = 30;
constexpr int kCellsPerColumn = 15;
constexpr int kFirstRow = 5;
constexpr int kLastRow = 19;
constexpr size_t kNameWidth = 14;
constexpr size_t kShownName = 12;
const std::string kEntryBlanks(kEntryCells, ' ');

// The name is the entry's full name padded to 14 characters, so that a long
// name still opens its entry when chosen.
struct FileCell {
  std::string name = std::string(kNameWidth, ' ');
  int16_t attribute = 0;
};

// The directory the pattern lists, as the program names it: up to and
// including its last separator or drive colon.
std::string directoryPart(std::string_view pattern) {
  const size_t cut = pf::lastDirectoryCut(pattern);
  return cut == std::string_view::npos ? std::string() : std::string(pattern.substr(0, cut + 1));
}

// The whole character that ends just before position end (two bytes for a
// double-byte one).
std::string characterBefore(std::string_view text, size_t end) {
  size_t start = 0;
  for (size_t i = 0; i < end; i += pf::characterLength(text, i)) start = i;
  return std::string(text.substr(start, end - start));
}

void applyPrefixRules(const std::string& pattern, ChooserState& chooser) {
  // "?" and "*" are never the second byte of a double-byte character.
  if (pattern.find('?') != std::string::npos) {
    // "/" separates directories on this system as well as "\".
    size_t last = pf::lastSeparator(pattern);
    if (last != std::string::npos) {
      chooser.chooserPrefix = pattern.substr(0, last + 1);
      chooser.chooserSeparator.assign(1, '\\');
    } else {
      chooser.chooserPrefix.clear();
    }
    return;
  }
  size_t star = pattern.find('*');
  if (star == std::string::npos) return;
  if (star == 0) {
    chooser.chooserPrefix.clear();
  } else {
    chooser.chooserPrefix = pattern.substr(0, star);
    chooser.chooserSeparator = characterBefore(pattern, star);
  }
}

int cellColour(int16_t attribute) {
  if (attribute == pf::kAttributeDirectory) return kDirectoryColour;
  if (attribute == pf::kAttributeFile) return kFileColour;
  return kOtherEntryColour;
}

// Asks for the pattern until there is one to list; nothing when the
// activation ends without a listing.
std::optional<std::string> askPattern(int item, const ParameterSet& params, ChooserState& chooser) {
  for (;;) {
    if (chooser.dataPick == pf::kAttributeFile) {
      chooser.dataPick = 0;
      return std::nullopt;
    }
    if (chooser.parameterPick == pf::kAttributeFile) {
      chooser.parameterPick = 0;
      return std::nullopt;
    }
    // These blanks carry colour 2, which shows nowhere; tests of the text layer see it.
    blankEntryField(2);
    pf::locate(kEntryRow, kEntryColumn);
    pf::setTextColour(kAnswerColour);
    std::string pattern = upperCase(trimBlanks(pf::readLine("?")));
    for (int row = 3; row <= 20; ++row) writeAt(row, 42, kEraseColour, kEntryBlanks);

    if (pattern.empty() && item == 0 && chooser.parameterPick == 0) {
      pattern = "*.cfg";
      chooser.chooserPrefix.clear();
    }
    if (pattern.empty() && item == 2 && chooser.dataPick == 0) {
      pattern = "*.dat";
      chooser.chooserPrefix.clear();
    }
    if (pattern.empty() && chooser.parameterPick != 0) pattern = params.parameterFileName;
    if (pattern.empty() && chooser.dataPick != 0) pattern = params.dataFileName;

    if (pattern == "Q") {
      blankEntryField(kAnswerColour);
      return std::nullopt;
    }
    if (!pattern.empty()) {
      applyPrefixRules(pattern, chooser);
      return pattern;
    }
  }
}

// The name stored for a chosen cell.
std::string chosenName(const FileCell& cell, const std::string& pattern, const ChooserState& chooser) {
  const std::string_view name = trimTrailingBlanks(cell.name);
  const std::string& separator = chooser.chooserSeparator;
  // The prefix alone does not lead to the listed directory when it ends inside
  // a name or at a drive colon, or when a pattern without wildcards kept the
  // prefix of an earlier one: then the chosen name is built on the directory
  // the pattern lists.
  const bool fromPattern =
      (!separator.empty() && separator != "\\") ||
      (!holdsWildcard(pattern) && (!chooser.chooserPrefix.empty() || !directoryPart(pattern).empty()));
  const std::string directory = fromPattern ? directoryPart(pattern) : chooser.chooserPrefix;
  if (cell.attribute == pf::kAttributeDirectory) return directory + std::string(name) + "\\*.*";
  if (cell.attribute == pf::kAttributeFile && (separator == "\\" || fromPattern)) {
    return directory + std::string(name);
  }
  return cell.name;
}

// Where the chooser's frame stands: a page, one of its two columns, a row.
struct ChooserCursor {
  int page = 1;
  int column = 0;
  int row = kFirstRow;
};

struct CursorMove {
  ChooserCursor to;
  bool bell = false;  // the move goes nowhere: the frame stays and the bell rings
};

// The cursor keys walk down and up a column into the other one, Left and Right
// go across, the page keys turn the page. Nothing for any other key.
std::optional<CursorMove> moved(ChooserCursor c, pf::KeyKind key, int pageCount) {
  ChooserCursor to = c;
  switch (key) {
    case pf::KeyKind::Down:
      if (++to.row > kLastRow) {
        to.row = kFirstRow;
        to.column = 1 - c.column;
      }
      return CursorMove{to};
    case pf::KeyKind::Up:
      if (--to.row < kFirstRow) {
        to.row = kLastRow;
        to.column = 1 - c.column;
      }
      return CursorMove{to};
    case pf::KeyKind::Right:
      if (c.column == 1) return CursorMove{c, true};
      to.column = 1;
      return CursorMove{to};
    case pf::KeyKind::Left:
      if (c.column == 0) return CursorMove{c, true};
      to.column = 0;
      return CursorMove{to};
    case pf::KeyKind::PageDown:
      if (c.page == pageCount) return CursorMove{c, true};
      ++to.page;
      return CursorMove{to};
    case pf::KeyKind::PageUp:
      if (c.page == 1) return CursorMove{c, true};
      --to.page;
      return CursorMove{to};
    default:
      return std::nullopt;
  }
}

void cursorFrame(ChooserCursor c, int colour) { drawFrame(chooserCellFrame(c.column, c.row), colour); }

// The entries the pattern lists, in cells 1 to 999.
struct Listing {
  std::vector<FileCell> cells = std::vector<FileCell>(kCells);
  int count = 0;
  bool overflow = false;  // more entries matched than the cells hold

  // The cell under the cursor; the last page may reach past the cells.
  FileCell cellAt(ChooserCursor c) const {
    const int index = (c.page - 1) * kCellsPerPage + kCellsPerColumn * c.column + (c.row - kFirstRow);
    return index < kCells ? cells[size_t(index)] : FileCell{};
  }
};

void showPage(const Listing& listing, int page, int pageCount) {
  drawFrame(kChooserBox, kTextColour);
  pf::drawLine(kChooserDivider.left, kChooserDivider.top, kChooserDivider.right, kChooserDivider.bottom, kTextColour);
  // A shorter page number must not leave a digit of the longer one behind.
  writeAt(4, 47, kEraseColour, std::string(16, ' '));
  writeAt(4, 47, kChooserPageColour,
          TextLine().text("page").display(int16_t(page)).text(" / ").text(bareForm(int16_t(pageCount))).view());
  writeAt(20, 47, kChooserPageColour, "LEFT,RIGHT,UP,DOWN,PGUP,PGDN");
  for (int column = 0; column < 2; ++column) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      const FileCell cell = listing.cellAt(ChooserCursor{page, column, row});
      writeAt(row, column == 0 ? 46 : 63, cellColour(cell.attribute),
              TextLine().text(std::string_view(cell.name).substr(0, kShownName)).display(cell.attribute).view());
    }
  }
}

Listing listEntries(const std::string& pattern) {
  Listing listing;
  SearchRecord record;
  int16_t attribute = 0;
  int16_t sequence = 0;
  for (std::string name = findDirectoryEntry(pattern, attribute, record, sequence); !name.empty();
       name = findDirectoryEntry({}, attribute, record, sequence)) {
    if (listing.count == kMaxEntries) {
      listing.overflow = true;
      break;
    }
    FileCell& cell = listing.cells[size_t(++listing.count)];
    cell.name = name;
    if (cell.name.size() < kNameWidth) cell.name.resize(kNameWidth, ' ');
    cell.attribute = attribute;
  }
  return listing;
}

}  // namespace

void chooseFile(int item, ParameterSet& params, ChooserState& chooser) {
  const std::optional<std::string> asked = askPattern(item, params, chooser);
  if (!asked) return;
  const std::string& pattern = *asked;

  blankEntryField(kAnswerColour);
  const Listing listing = listEntries(pattern);
  const int pageCount = (listing.count + 1) / kCellsPerPage + 1;
  ChooserCursor cursor;
  showPage(listing, cursor.page, pageCount);
  // Entries past the list's room are left out; one bell says so.
  if (listing.overflow) pf::bell();

  cursorFrame(cursor, kChooserCursorColour);
  for (;;) {
    const pf::Key key = pf::waitKey();
    if (key.kind == pf::KeyKind::Enter) {
      const FileCell cell = listing.cellAt(cursor);
      std::string& fileName = item == 0 ? params.parameterFileName : params.dataFileName;
      int16_t& pick = item == 0 ? chooser.parameterPick : chooser.dataPick;
      fileName = chosenName(cell, pattern, chooser);
      pick = cell.attribute;
      fillArea(kListArea, kEraseColour);
      return;
    }
    const std::optional<CursorMove> move = moved(cursor, key.kind, pageCount);
    if (!move) continue;  // Escape and every other key: nothing
    if (move->bell) pf::bell();
    cursorFrame(cursor, kEraseColour);
    if (move->to.page != cursor.page) {
      for (int r = 5; r <= 20; ++r) writeAt(r, 45, kEraseColour, std::string(33, ' '));
      showPage(listing, move->to.page, pageCount);
    }
    cursor = move->to;
    cursorFrame(cursor, kChooserCursorColour);
  }
}

}  // namespace kolven
