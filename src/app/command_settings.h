#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "app/menu_items.h"
#include "core/parameter_set.h"

// Menu items set from the command line (--set ITEM=VALUE): by the item's key
// or its readable name, each value taken as the menu takes a typed answer.
namespace kolven {

struct CommandSetting {
  const MenuItem* item = nullptr;
  std::string value;  // as typed after the "="
};

// The item and value of "ITEM=VALUE". Throws CommandLineError (one line,
// without the option's name) for
// another form, an item that holds no setting of the records, or a value the
// menu would not take.
CommandSetting parseCommandSetting(std::string_view text);

// Applies each "ITEM=VALUE" in order (each already parsed once, so none is
// refused).
void applyCommandSettings(const std::vector<std::string>& settings, ParameterSet& params);

// The readable names with their keys, for the help text: "azimuth (C)", ...
std::vector<std::string> commandSettingNames();

}  // namespace kolven
