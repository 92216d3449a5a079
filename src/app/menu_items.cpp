/*
 * Holds the table of menu items and the rules for showing and changing the setting behind each.
 * Drawing, cursor moves and key lookup all read the one table, so an item's place, key and action
 * are set in a single row. Each item carries a SettingField, a pointer to a member of
 * ParameterSet; shownValue reads through it and applyEntry writes through it, so neither needs to
 * know the single settings. The table never changes, and the values live in the ParameterSet the
 * caller passes.
 */
#include "app/menu_items.h"

#include "core/file_names.h"
#include "core/number_format.h"
#include "core/record_form.h"
#include "core/setting_choices.h"
#include "core/text_case.h"

namespace kolven {

namespace {

using P = ParameterSet;
using A = ItemAction;

// The setting of a records item, from the records table.
constexpr SettingField recordField(char key) { return recordFieldForKey(key)->field; }

// The key must stand in the records table, since recordField uses the entry it finds directly;
// this holds for choice and number too.
constexpr MenuItem text(char key, int side, int row, std::string_view label, A action) {
  return MenuItem{key, side, row, label, action, recordField(key), {}};
}
constexpr MenuItem choice(char key, int row, std::string_view label, std::string_view a, std::string_view b) {
  return MenuItem{key, 0, row, label, A::Choice, recordField(key), {a, b}};
}
constexpr MenuItem number(char key, int side, int row, std::string_view label) {
  // The kind in the records table decides whether an answer is rounded, so it is not repeated in
  // the rows below.
  const SettingField field = recordField(key);
  return MenuItem{key, side, row, label, field.kind == SettingField::Kind::Integer ? A::Integer : A::Real, field, {}};
}
// Bypasses the records table, because the parameter file's name is a setting but no part of its
// records.
constexpr MenuItem fileName(char key, int row, std::string_view label, A action) {
  return MenuItem{key, 0, row, label, action, SettingField(&P::parameterFileName), {}};
}
// The empty field gives shownValue nothing to show, and refreshMenu skips the item.
constexpr MenuItem action(char key, int row, std::string_view label, A a) {
  return MenuItem{key, 0, row, label, a, {}, {}};
}

// Rows must run without gaps from 3 to 22 on the left and 3 to 8 on the right, the limits the
// menu's cursor moves use.
const MenuItem items[] = {
    fileName('0', 3, "Parameter file (*.CFG)", A::ChooseFile),
    action('1', 4, "Read parameter file", A::ReadFile),
    text('2', 0, 5, "Data file name (*.DAT)", A::ChooseFile),
    text('3', 0, 6, "PK-files (W/O Ext.)", A::UpperText),
    number('4', 0, 7, "Data number (Y-axis)"),
    number('5', 0, 8, "Data number (X-axis)"),
    number('6', 0, 9, "Step number (Y-data)"),
    number('7', 0, 10, "Step number (X-data)"),
    choice('8', 11, "Normalization (N/MAX)", kNo, kToMaximumText),
    choice('9', 12, "DB-tansform (N/Y)", kYes, kNo),
    number('A', 0, 13, "Lower cutoff(-DB)"),
    number('B', 0, 14, "Height factor"),
    number('C', 0, 15, "Azimuth (Deg)"),
    number('D', 0, 16, "Elevation (Deg)"),
    number('E', 0, 17, "Contour space (LN/DB)"),
    choice('F', 18, "6Figs/1Fig, Write(M/S)", kOverviewText, kFilesText),
    choice('G', 19, "Hidden line (Y/N)", kYes, kNo),
    fileName('H', 20, "Save parameter file as", A::SaveAs),
    action('I', 21, "Overview/Make PK-files", A::Run),
    action('Q', 22, "END", A::End),
    text('J', 1, 3, "Title name (Y-axis)", A::Title),
    text('K', 1, 4, "Title name (X-axis)", A::Title),
    number('L', 1, 5, "Reduced rate (Y-axis)"),
    number('M', 1, 6, "Reduced rate (X-axis)"),
    number('N', 1, 7, "Real value of Y(0)"),
    number('O', 1, 8, "Real value of X(0)"),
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

// The first member pointer that is set decides the form. A title of 12 bytes is shown whole; one
// of 13 becomes 8 bytes and three dots, 11 in all.
ShownValue shownValue(const MenuItem& item, const ParameterSet& params) {
  const int column = textValueColumn(item);
  if (item.field.integer) return {spacedForm(params.*item.field.integer), column - 1};
  if (item.field.real) return {spacedForm(params.*item.field.real), column - 1};
  if (!item.field.text) return {};
  const std::string& value = params.*item.field.text;
  if (item.action == ItemAction::Title && value.size() > 12) return {value.substr(0, 8) + "...", column};
  return {value, column};
}

}  // namespace kolven

namespace kolven {

// Writes to params only when it returns Changed; a refused or kept answer leaves the settings
// untouched.
EntryOutcome applyEntry(const MenuItem& item, std::string_view typed, ParameterSet& params) {
  const SettingField& field = item.field;
  if (field.kind == SettingField::Kind::Text) {
    if (!field.text) return EntryOutcome::Refused;
    std::string line;
    if (item.action == ItemAction::Title)
      line = typed;
    else if (item.action == ItemAction::UpperText)
      line = upperCasedOwnName(trimBlanks(typed));  // the directory found as the user spelt it
    else if (item.action == ItemAction::ChooseFile)
      line = trimBlanks(typed);  // a name given instead of chosen: as spelt
    else
      line = upperCase(trimBlanks(typed));
    // A choice must match one of its texts exactly after upper-casing, so those texts have to be
    // in upper case themselves.
    const bool acceptable =
        item.action == ItemAction::Choice ? line == item.allowed[0] || line == item.allowed[1] : storableText(line);
    if (!acceptable) return EntryOutcome::Refused;
    params.*field.text = line;
    return EntryOutcome::Changed;
  }
  // Trimmed and upper-cased first, so " q " keeps the value as "Q" does.
  const std::string line = upperCase(trimBlanks(typed));
  if (line == "Q") return EntryOutcome::Kept;
  const std::optional<float> value = parseNumberInRange(line);
  if (!value) return EntryOutcome::Refused;
  if (field.kind == SettingField::Kind::Real) {
    params.*field.real = *value;
    return EntryOutcome::Changed;
  }
  // A number can be readable and still not fit: 70000 passes the line above and is refused here.
  const auto rounded = roundToInteger(*value);
  if (!rounded) return EntryOutcome::Refused;
  params.*field.integer = *rounded;
  return EntryOutcome::Changed;
}

}  // namespace kolven
