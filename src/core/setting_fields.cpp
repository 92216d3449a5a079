/*
 * Looks up record items by name and checks their texts before storage, both by walking the tables
 * in kRecords, so an item added there is covered here too.
 */
#include "core/setting_fields.h"

#include "core/record_form.h"
#include "core/text_case.h"

namespace kolven {

const RecordField* recordFieldNamed(std::string_view name) {
  const std::string upper = upperCase(name);
  // A single character is tried as a menu key first: "c" becomes 'C' and finds azimuth.
  if (upper.size() == 1)
    if (const RecordField* f = recordFieldForKey(upper[0])) return f;
  for (std::span<const RecordField> record : kRecords)
    for (const RecordField& f : record)
      if (upperCase(f.name) == upper) return &f;
  return nullptr;
}

bool recordsStorable(const ParameterSet& params) {
  // The kind is tested first because the text member pointer is null for numbers.
  for (std::span<const RecordField> record : kRecords)
    for (const RecordField& f : record)
      if (f.field.kind == SettingField::Kind::Text && !storableText(params.*f.field.text)) return false;
  return true;
}

}  // namespace kolven
