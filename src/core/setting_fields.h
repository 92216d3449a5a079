#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/parameter_set.h"

namespace kolven {

// One setting of the ParameterSet as the menu and the parameter file hold it:
// a text, a 16-bit count or a real.
struct SettingField {
  enum class Kind : uint8_t { Text, Integer, Real };
  Kind kind = Kind::Text;
  std::string ParameterSet::*text = nullptr;
  int16_t ParameterSet::*integer = nullptr;
  float ParameterSet::*real = nullptr;

  constexpr SettingField() = default;
  constexpr SettingField(std::string ParameterSet::*f) : kind(Kind::Text), text(f) {}
  constexpr SettingField(int16_t ParameterSet::*f) : kind(Kind::Integer), integer(f) {}
  constexpr SettingField(float ParameterSet::*f) : kind(Kind::Real), real(f) {}
};

// An item of the parameter file's records: the setting it holds, the menu key
// that changes it, and the name it goes by outside the menu (the command line,
// scripts).
struct RecordField {
  char menuKey;
  std::string_view name;
  SettingField field;
};

// The two records in the order the file holds their items. The menu's values,
// the reading and the writing of the file, and the check of what a file can
// store all follow these tables.
inline constexpr RecordField kFirstRecord[] = {
    {'2', "data_file", &ParameterSet::dataFileName},
    {'3', "base", &ParameterSet::outputBaseName},
    {'4', "ny", &ParameterSet::ny},
    {'5', "nx", &ParameterSet::nx},
    {'6', "step_y", &ParameterSet::stepY},
    {'7', "step_x", &ParameterSet::stepX},
    {'8', "normalization", &ParameterSet::normalization},
    {'9', "db", &ParameterSet::dbTransform},
    {'A', "cutoff", &ParameterSet::lowerCutoffDb},
    {'B', "height_factor", &ParameterSet::heightFactor},
    {'C', "azimuth", &ParameterSet::azimuthDeg},
    {'D', "elevation", &ParameterSet::elevationDeg},
    {'E', "contour_space", &ParameterSet::contourSpacing},
    {'F', "mode", &ParameterSet::runMode},
    {'G', "hidden", &ParameterSet::hiddenLine},
};
inline constexpr RecordField kSecondRecord[] = {
    {'J', "title_y", &ParameterSet::titleY},      {'K', "title_x", &ParameterSet::titleX},
    {'L', "rate_y", &ParameterSet::reducedRateY}, {'M', "rate_x", &ParameterSet::reducedRateX},
    {'N', "y0", &ParameterSet::realY0},           {'O', "x0", &ParameterSet::realX0},
};

// Both records, first to last.
inline constexpr std::span<const RecordField> kRecords[] = {kFirstRecord, kSecondRecord};

// The record item a menu key changes; nullptr for keys of no record item
// (the parameter file's own name, the actions).
constexpr const RecordField* recordFieldForKey(char key) {
  for (std::span<const RecordField> record : kRecords)
    for (const RecordField& f : record)
      if (f.menuKey == key) return &f;
  return nullptr;
}

// The record item of a name, or of a menu key given as a name ("C"); letters
// without regard to case. nullptr for any other.
const RecordField* recordFieldNamed(std::string_view name);

// Every text item of both records can be stored between quotes.
bool recordsStorable(const ParameterSet& params);

}  // namespace kolven
