#include "app/command_settings.h"

#include <span>

#include "app/command_line.h"
#include "core/setting_fields.h"

namespace kolven {

namespace {

// The item of a record setting by its key or name; nullptr for any other
// (the parameter file's own name, the actions).
const MenuItem* namedItem(std::string_view name) {
  const RecordField* field = recordFieldNamed(name);
  return field ? itemForKey(uint8_t(field->menuKey)) : nullptr;
}

// What the menu takes at the item, for the refusal.
std::string wanted(const MenuItem& item) {
  switch (item.action) {
    case ItemAction::Choice:
      return std::string(item.allowed[0]) + " or " + std::string(item.allowed[1]);
    case ItemAction::Integer:
      return "a whole number from -32768 to 32767";
    case ItemAction::Real:
      return "a number within single precision";
    default:
      return "a text without a double quote";
  }
}

}  // namespace

CommandSetting parseCommandSetting(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) throw CommandLineError{"wants ITEM=VALUE: " + std::string(text)};
  const std::string_view name = text.substr(0, equals);
  CommandSetting setting{namedItem(name), std::string(text.substr(equals + 1))};
  if (!setting.item) throw CommandLineError{"no menu item of the parameter file is called " + std::string(name)};
  // The menu's own check, on settings of their own so that nothing is changed.
  ParameterSet scratch;
  if (applyEntry(*setting.item, setting.value, scratch) == EntryOutcome::Refused)
    throw CommandLineError{std::string(text) + ": item " + std::string(1, setting.item->key) + " (" +
                           std::string(setting.item->label) + ") takes " + wanted(*setting.item)};
  return setting;
}

void applyCommandSettings(const std::vector<std::string>& settings, ParameterSet& params) {
  for (const std::string& text : settings) {
    const CommandSetting setting = parseCommandSetting(text);
    applyEntry(*setting.item, setting.value, params);
  }
}

std::vector<std::string> commandSettingNames() {
  std::vector<std::string> names;
  for (std::span<const RecordField> record : kRecords)
    for (const RecordField& f : record) names.push_back(std::string(f.name) + " (" + f.menuKey + ")");
  return names;
}

}  // namespace kolven
