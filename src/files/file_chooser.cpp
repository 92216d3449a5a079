#include "files/file_chooser.h"

#include <string_view>
#include <vector>

#include "core/number_format.h"
#include "core/screen_layout.h"
#include "core/text_case.h"
#include "core/text_line.h"
#include "files/directory_enumeration.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/font.h"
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


bool hasWildcard(std::string_view pattern) { return pattern.find_first_of("?*") != std::string_view::npos; }

// The directory the pattern lists, as the program names it: up to and
// including its last separator or drive colon. A colon is never the second
// byte of a double-byte character; a "\" may be, and is then no separator.
std::string directoryPart(std::string_view pattern) {
  const size_t separator = pf::lastSeparator(pattern);
  const size_t colon = pattern.rfind(':');
  size_t cut = separator;
  if (cut == std::string_view::npos || (colon != std::string_view::npos && colon > cut)) cut = colon;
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

void blankEntryField(int colour) { writeAt(kEntryRow, kEntryColumn, colour, kEntryBlanks); }

int cellColour(int16_t attribute) {
  if (attribute == pf::kAttributeDirectory) return kDirectoryColour;
  if (attribute == pf::kAttributeFile) return kFileColour;
  return kOtherEntryColour;
}

void showPage(const std::vector<FileCell>& cells, int page, int pageCount) {
  drawFrame(kChooserBox, kTextColour);
  pf::drawLine(kChooserDivider.left, kChooserDivider.top, kChooserDivider.right, kChooserDivider.bottom, kTextColour);
  // A shorter page number must not leave a digit of the longer one behind.
  writeAt(4, 47, kEraseColour, std::string(16, ' '));
  writeAt(4, 47, kChooserPageColour,
          TextLine().text("page").display(int16_t(page)).text(" / ").text(bareForm(int16_t(pageCount))).view());
  writeAt(20, 47, kChooserPageColour, "LEFT,RIGHT,UP,DOWN,PGUP,PGDN");
  const FileCell empty;
  for (int k = 0; k < kCellsPerPage; ++k) {
    const int index = (page - 1) * kCellsPerPage + k;
    // The last page may reach past the list; its tail shows as empty cells.
    const FileCell& cell = index < kCells ? cells[size_t(index)] : empty;
    const int row = kFirstRow + k % kCellsPerColumn;
    const int column = k < kCellsPerColumn ? 46 : 63;
    writeAt(row, column, cellColour(cell.attribute),
            TextLine().text(std::string_view(cell.name).substr(0, kShownName)).display(cell.attribute).view());
  }
}

void cursorFrame(int column, int row, int colour) { drawFrame(chooserCellFrame(column, row), colour); }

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
      (!hasWildcard(pattern) && (!chooser.chooserPrefix.empty() || !directoryPart(pattern).empty()));
  const std::string directory = fromPattern ? directoryPart(pattern) : chooser.chooserPrefix;
  if (cell.attribute == pf::kAttributeDirectory) return directory + std::string(name) + "\\*.*";
  if (cell.attribute == pf::kAttributeFile && (separator == "\\" || fromPattern)) {
    return directory + std::string(name);
  }
  return cell.name;
}

}  // namespace

void chooseFile(int item, ParameterSet& params, ChooserState& chooser) {
  const std::optional<std::string> asked = askPattern(item, params, chooser);
  if (!asked) return;
  const std::string& pattern = *asked;

  blankEntryField(kAnswerColour);
  std::vector<FileCell> cells(kCells);
  SearchRecord record;
  int16_t attribute = 0;
  int16_t sequence = 0;
  int count = 0;
  bool overflow = false;
  for (std::string name = findDirectoryEntry(pattern, attribute, record, sequence); !name.empty();
       name = findDirectoryEntry({}, attribute, record, sequence)) {
    if (count == kMaxEntries) {
      overflow = true;
      break;
    }
    FileCell& cell = cells[size_t(++count)];
    cell.name = name;
    if (cell.name.size() < kNameWidth) cell.name.resize(kNameWidth, ' ');
    cell.attribute = attribute;
  }

  const int pageCount = (count + 1) / kCellsPerPage + 1;
  int page = 1;
  int column = 0;
  int row = kFirstRow;
  showPage(cells, page, pageCount);
  // Entries past the list's room are left out; one bell says so.
  if (overflow) pf::bell();

  cursorFrame(column, row, kChooserCursorColour);
  for (;;) {
    const pf::Key key = pf::waitKey();
    int newColumn = column;
    int newRow = row;
    int newPage = page;
    switch (key.kind) {
      case pf::KeyKind::Down:
        if (++newRow > kLastRow) {
          newRow = kFirstRow;
          newColumn = 1 - column;
        }
        break;
      case pf::KeyKind::Up:
        if (--newRow < kFirstRow) {
          newRow = kLastRow;
          newColumn = 1 - column;
        }
        break;
      case pf::KeyKind::Right:
        if (column == 0) {
          newColumn = 1;
        } else {
          pf::bell();
        }
        break;
      case pf::KeyKind::Left:
        if (column == 1) {
          newColumn = 0;
        } else {
          pf::bell();
        }
        break;
      case pf::KeyKind::PageDown:
        if (page == pageCount) {
          pf::bell();
        } else {
          newPage = page + 1;
        }
        break;
      case pf::KeyKind::PageUp:
        if (page == 1) {
          pf::bell();
        } else {
          newPage = page - 1;
        }
        break;
      case pf::KeyKind::Enter: {
        const int index = (page - 1) * kCellsPerPage + kCellsPerColumn * column + (row - kFirstRow);
        const FileCell cell = index < kCells ? cells[size_t(index)] : FileCell{};
        std::string& fileName = item == 0 ? params.parameterFileName : params.dataFileName;
        int16_t& pick = item == 0 ? chooser.parameterPick : chooser.dataPick;
        fileName = chosenName(cell, pattern, chooser);
        pick = cell.attribute;
        fillArea(kListArea, kEraseColour);
        return;
      }
      default:
        continue;  // Escape and every other key: nothing
    }
    cursorFrame(column, row, kEraseColour);
    if (newPage != page) {
      page = newPage;
      for (int r = 5; r <= 20; ++r) writeAt(r, 45, kEraseColour, std::string(33, ' '));
      showPage(cells, page, pageCount);
    }
    column = newColumn;
    row = newRow;
    cursorFrame(column, row, kChooserCursorColour);
  }
}

}  // namespace kolven
