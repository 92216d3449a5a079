/*
 * Checks that the menu and the saved records agree on the settings, then that typed answers change
 * them as expected. Both tests look items up by menu key. The second applies an answer to a fresh
 * parameter set and reads the result back in the form the menu shows.
 */
#include <gtest/gtest.h>

#include "app/menu_items.h"
#include "core/setting_fields.h"
#include "core/text_case.h"

namespace kolven {
namespace {

TEST(SettingFields, EveryRecordItemIsAMenuItemOfTheSameSettingAndEveryNameFindsIt) {
  size_t recordItems = 0;
  for (std::span<const RecordField> record : kRecords)
    for (const RecordField& f : record) {
      ++recordItems;
      const MenuItem* item = itemForKey(uint8_t(f.menuKey));
      ASSERT_NE(item, nullptr) << f.name;
      EXPECT_EQ(item->field.text, f.field.text) << f.name;
      EXPECT_EQ(item->field.integer, f.field.integer) << f.name;
      EXPECT_EQ(item->field.real, f.field.real) << f.name;
      // Compared by address, so two fields sharing a name would fail: the lookup can return only
      // one of them.
      EXPECT_EQ(recordFieldNamed(f.name), &f);
      // Setting bit 0x20 turns 'C' into 'c' and leaves digits such as '3' as they are.
      EXPECT_EQ(recordFieldNamed(std::string(1, char(f.menuKey | 0x20))), &f) << "key in lower case";
    }
  // Without the count, empty records would pass the loop unnoticed.
  EXPECT_EQ(recordItems, 21u);
  EXPECT_EQ(recordFieldNamed("AZIMUTH"), recordFieldForKey('C'));
  for (const char* unknown : {"", "Q", "I", "0", "azimuthx", "parameter_file"})
    EXPECT_EQ(recordFieldNamed(unknown), nullptr) << unknown;
}

TEST(SettingEntry, AnswersAreTakenKeptOrRefusedAsTheMenuTakesThem) {
  struct Case {
    char key;
    const char* typed;
    EntryOutcome outcome;
    const char* shownAfter;  // the item's value as the menu then shows it
  };
  const Case cases[] = {
      {'3', " run1 ", EntryOutcome::Changed, "RUN1"},
      {'3', "A\"B", EntryOutcome::Refused, "OLD"},
      {'8', "max", EntryOutcome::Changed, "MAX"},
      {'8', "Y", EntryOutcome::Refused, "N"},
      {'J', " Gain dB ", EntryOutcome::Changed, " Gain dB "},
      {'C', " 30.5 ", EntryOutcome::Changed, "30.5"},
      {'C', "q", EntryOutcome::Kept, "45"},
      {'C', "east", EntryOutcome::Changed, "0"},  // read as the number at its start
      {'C', "1E39", EntryOutcome::Refused, "45"},
      {'5', "2.5", EntryOutcome::Changed, "2"},
      {'5', "40000", EntryOutcome::Refused, "73"},
  };
  for (const Case& c : cases) {
    ParameterSet p;
    // These starting values are what a kept or refused answer must still show, such as 45 after
    // "1E39".
    p.outputBaseName = "OLD";
    p.normalization = "N";
    p.azimuthDeg = 45;
    p.nx = 73;
    const MenuItem& item = *itemForKey(uint8_t(c.key));
    EXPECT_EQ(applyEntry(item, c.typed, p), c.outcome) << c.key << " " << c.typed;
    const std::string shown = shownValue(item, p).text;
    // Text is compared with its blanks, since " Gain dB " must keep them; numbers lose their
    // padding first.
    EXPECT_EQ(item.field.text ? std::string_view(shown) : trimBlanks(shown), c.shownAfter) << c.key << " " << c.typed;
  }
}

}  // namespace
}  // namespace kolven
