#include "app/menu_items.h"

#include "core/number_format.h"
#include "core/setting_choices.h"

namespace kolven {

namespace {

using P = ParameterSet;
using A = ItemAction;

constexpr MenuItem text(char key, int side, int row, std::string_view label, A action, std::string P::*field) {
  return MenuItem{key, side, row, label, action, field, nullptr, nullptr, {}};
}
constexpr MenuItem choice(char key, int row, std::string_view label, std::string P::*field, std::string_view a,
                          std::string_view b) {
  return MenuItem{key, 0, row, label, A::Choice, field, nullptr, nullptr, {a, b}};
}
constexpr MenuItem integer(char key, int row, std::string_view label, int16_t P::*field) {
  return MenuItem{key, 0, row, label, A::Integer, nullptr, field, nullptr, {}};
}
constexpr MenuItem real(char key, int side, int row, std::string_view label, float P::*field) {
  return MenuItem{key, side, row, label, A::Real, nullptr, nullptr, field, {}};
}
constexpr MenuItem action(char key, int row, std::string_view label, A a) {
  return MenuItem{key, 0, row, label, a, nullptr, nullptr, nullptr, {}};
}

const MenuItem items[] = {
    text('0', 0, 3, "Parameter file (*.CFG)", A::ChooseFile, &P::parameterFileName),
    action('1', 4, "Read parameter file", A::ReadFile),
    text('2', 0, 5, "Data file name (*.DAT)", A::ChooseFile, &P::dataFileName),
    text('3', 0, 6, "PK-files (W/O Ext.)", A::UpperText, &P::outputBaseName),
    integer('4', 7, "Data number (Y-axis)", &P::ny),
    integer('5', 8, "Data number (X-axis)", &P::nx),
    integer('6', 9, "Step number (Y-data)", &P::stepY),
    integer('7', 10, "Step number (X-data)", &P::stepX),
    choice('8', 11, "Normalization (N/MAX)", &P::normalization, kNo, kToMaximumText),
    choice('9', 12, "DB-tansform (N/Y)", &P::dbTransform, kYes, kNo),
    real('A', 0, 13, "Lower cutoff(-DB)", &P::lowerCutoffDb),
    real('B', 0, 14, "Height factor", &P::heightFactor),
    real('C', 0, 15, "Azimuth (Deg)", &P::azimuthDeg),
    real('D', 0, 16, "Elevation (Deg)", &P::elevationDeg),
    real('E', 0, 17, "Contour space (LN/DB)", &P::contourSpacing),
    choice('F', 18, "6Figs/1Fig, Write(M/S)", &P::runMode, kOverviewText, kFilesText),
    choice('G', 19, "Hidden line (Y/N)", &P::hiddenLine, kYes, kNo),
    text('H', 0, 20, "Save parameter file as", A::SaveAs, &P::parameterFileName),
    action('I', 21, "Overview/Make PK-files", A::Run),
    action('Q', 22, "END", A::End),
    text('J', 1, 3, "Title name (Y-axis)", A::Title, &P::titleY),
    text('K', 1, 4, "Title name (X-axis)", A::Title, &P::titleX),
    real('L', 1, 5, "Reduced rate (Y-axis)", &P::reducedRateY),
    real('M', 1, 6, "Reduced rate (X-axis)", &P::reducedRateX),
    real('N', 1, 7, "Real value of Y(0)", &P::realY0),
    real('O', 1, 8, "Real value of X(0)", &P::realX0),
};

}  // namespace

std::span<const MenuItem> menuItems() { return items; }

const MenuItem* itemAt(MenuCursor cursor) {
  for (const MenuItem& item : items)
    if (item.row == cursor.row && item.side == cursor.side) return &item;
  return nullptr;
}

const MenuItem* itemForKey(uint8_t key) {
  for (const MenuItem& item : items)
    if (uint8_t(item.key) == key) return &item;
  return nullptr;
}

ShownValue shownValue(const MenuItem& item, const ParameterSet& params) {
  const int column = textValueColumn(item);
  if (item.integer) return {spacedForm(params.*item.integer), column - 1};
  if (item.real) return {spacedForm(params.*item.real), column - 1};
  if (!item.text) return {};
  const std::string& value = params.*item.text;
  if (item.action == ItemAction::Title && value.size() > 12) return {value.substr(0, 8) + "...", column};
  return {value, column};
}

}  // namespace kolven
