#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/program_state.h"
#include "core/parameter_set.h"
#include "core/setting_fields.h"

namespace kolven {

// What Enter does on an item.
enum class ItemAction : uint8_t {
  ChooseFile,  // file chooser (items 0 and 2)
  ReadFile,    // read the parameter file (item 1)
  UpperText,   // free text, upper-cased (item 3)
  Choice,      // one of two allowed texts
  Title,       // free text, case kept
  Integer,     // number, rounded to a 16-bit integer
  Real,        // number
  SaveAs,      // save the parameter file under a typed name (item H)
  Run,         // item I
  End,         // item Q
};

// One menu item. Items of the parameter file's records change the setting
// the records table gives for their key; items 0 and H the parameter file's
// name; items 1, I and Q no setting, and they show no value.
struct MenuItem {
  char key;
  int side;  // 0 left, 1 right
  int row;
  std::string_view label;
  ItemAction action;
  SettingField field{};
  std::array<std::string_view, 2> allowed{};  // for Choice
};

// All 26 items: the left column top to bottom, then the right column.
std::span<const MenuItem> menuItems();

// The item under the cursor, or at a key ("0".."9", "A".."O", "Q"); nullptr
// when there is none.
const MenuItem* itemAt(MenuCursor cursor);
const MenuItem* itemForKey(uint8_t key);

inline MenuCursor cursorOf(const MenuItem& item) { return MenuCursor{item.row, item.side}; }

// Columns of an item's key label, label and text value; numbers stand one
// column left of texts.
inline int keyLabelColumn(const MenuItem& item) { return item.side == 0 ? 3 : 42; }
inline int labelColumn(const MenuItem& item) { return item.side == 0 ? 5 : 44; }
inline int textValueColumn(const MenuItem& item) { return item.side == 0 ? 28 : 67; }

// The value as the menu shows it (titles longer than 12 bytes shortened to 8
// bytes and "..."), and the column it starts at; empty text for no value.
struct ShownValue {
  std::string text;
  int column = 0;
};
ShownValue shownValue(const MenuItem& item, const ParameterSet& params);

// What a typed answer does to a text or number item, checked as the menu
// checks it: a text is upper-cased and trimmed (a title kept as typed, a base
// name upper-cased in its own name only, a file name as spelt) and must be one of a choice's two texts or storable in
// the parameter file; a number must be one the entry line reads and, for a count, fit in 16 bits; "Q" at a number keeps
// its value.
enum class EntryOutcome { Changed, Kept, Refused };
EntryOutcome applyEntry(const MenuItem& item, std::string_view typed, ParameterSet& params);

}  // namespace kolven
