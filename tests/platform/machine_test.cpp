#include "platform/machine.h"

#include <gtest/gtest.h>

#include "platform/key_script.h"
#include "platform/platform.h"
#include "platform/scripted_presenter.h"
#include "platform/stop_signal.h"
#include "support/text_cells.h"

namespace kolven::platform {
namespace {

using kolven::testing::cellText;

struct MachineTest : ::testing::Test {
  Machine m;
  ScopedMachine scope{m};
  ScriptedPresenter keys;
  void SetUp() override { m.presenter = &keys; }
};

TEST_F(MachineTest, TextGoesOnAtTheCursorInTheColourInForce) {
  clearScreen();
  locate(22, 15);
  setTextColour(9);
  writeText("F10=STOP");
  EXPECT_EQ(cellText(m.text, 22, 15, 8), "F10=STOP");
  EXPECT_EQ(m.text.at(22, 15).colour, 9);
  writeLine("!");
  EXPECT_EQ(m.text.cursorRow, 23);
  EXPECT_EQ(m.text.cursorColumn, 1);
  locate(24, 79);
  writeText("ab");
  EXPECT_EQ(cellText(m.text, 24, 79, 2), "ab");
  writeText("c");  // past column 80: on at the next row
  EXPECT_EQ(m.text.at(25, 1).code, 'c');
}

TEST_F(MachineTest, LineEndOnTheLastRowScrollsTheTextButNotTheGraphics) {
  clearScreen();
  writeAt(1, 1, "top");
  writeAt(2, 1, 9, "second");
  writeAt(25, 4, 7, "PRESS");
  fillBox(0, 384, 639, 399, 4);  // behind row 25
  writeLine();
  EXPECT_EQ(cellText(m.text, 1, 1, 6), "second");
  EXPECT_EQ(m.text.at(1, 1).colour, 9);
  EXPECT_EQ(cellText(m.text, 24, 4, 5), "PRESS");
  EXPECT_EQ(cellText(m.text, 25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(m.text.cursorRow, 25);
  EXPECT_EQ(m.text.cursorColumn, 1);
  EXPECT_EQ(m.graphics.at(10, 390), 4);
  EXPECT_EQ(m.graphics.at(10, 370), 0);

  // Enter in a line entry on row 25 and text running past column 80 there.
  keys.type("ok");
  keys.push(Key::of(KeyKind::Enter));
  locate(25, 1);
  readLine();
  EXPECT_EQ(cellText(m.text, 23, 4, 5), "PRESS");
  EXPECT_EQ(cellText(m.text, 24, 1, 4), "? ok");
  locate(25, 80);
  writeText("xy");
  EXPECT_EQ(cellText(m.text, 24, 80, 1), "x");
  EXPECT_EQ(cellText(m.text, 25, 1, 2), "y ");
  EXPECT_EQ(cellText(m.text, 22, 4, 5), "PRESS");
}

TEST_F(MachineTest, LineEntryEchoesAfterThePromptAndBackspaceEdits) {
  keys.type("ab");
  keys.push(Key::of(KeyKind::Backspace));
  keys.type("cd");
  keys.push(Key::of(KeyKind::Enter));
  locate(22, 40);
  setTextColour(3);
  EXPECT_EQ(readLine(), "acd");
  EXPECT_EQ(cellText(m.text, 22, 40, 6), "? acd ");
  EXPECT_EQ(m.text.at(22, 42).colour, 3);
}

TEST_F(MachineTest, LineEntryTakesAWholeDoubleByteCharacterAway) {
  for (Key k : parseKeyScript("x\xE3\x81\x82{Backspace}y{Enter}")) keys.push(k);  // x, HIRAGANA A, Backspace
  locate(5, 1);
  EXPECT_EQ(readLine("?"), "xy");
  EXPECT_EQ(cellText(m.text, 5, 1, 4), "?xy ");
}

TEST_F(MachineTest, LineEntryStopsAtTheEndOfTheEntryField) {
  keys.type(std::string(60, 'z'));
  keys.push(Key::of(KeyKind::Enter));
  m.text.at(22, 80).code = 15;
  locate(22, 40);
  EXPECT_EQ(readLine().size(), 36u);  // columns 42..77
  EXPECT_EQ(m.text.at(22, 78).code, ' ');
  EXPECT_EQ(m.text.at(22, 80).code, 15);
}

TEST_F(MachineTest, StopKeyEndsFromLineEntryAndFromStopChecks) {
  keys.type("a");
  keys.push(Key::of(KeyKind::Stop));
  EXPECT_THROW(readLine(), StopSignal);
  keys.push(Key::of(KeyKind::Stop));
  EXPECT_THROW(checkStop(), StopSignal);
  checkStop();                          // nothing at the head: goes on
  EXPECT_THROW(waitKey(), StopSignal);  // the script ran out
}

TEST_F(MachineTest, PrintScreenActsAtTheHeadAndOtherKeysWaitTheirTurn) {
  int copies = 0;
  keys.onPrintScreen = [&](Machine&) { ++copies; };
  keys.type("x");
  keys.push(Key::of(KeyKind::PrintScreen));
  checkStop();  // "x" is at the head: nothing happens
  EXPECT_EQ(copies, 0);
  EXPECT_EQ(waitKey(), Key::ch('x'));
  checkStop();
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(keys.keysLeft(), 0u);
}

TEST_F(MachineTest, EachBellRecordsTheKeysReadBeforeIt) {
  keys.type("ab");
  bell();
  waitKey();
  waitKey();
  bell();
  bell();
  EXPECT_EQ(keys.bells(), (std::vector<size_t>{0, 2, 2}));
}

TEST(KeyScript, NamesBracesAndLineBreaks) {
  const auto keys = parseKeyScript("0{Enter}\r\nA{{}{}}{PgDn}{F10}{Home}{S-Left}{Left}{S-Down}");
  const std::vector<Key> expected{Key::ch('0'),
                                  Key::of(KeyKind::Enter),
                                  Key::ch('A'),
                                  Key::ch('{'),
                                  Key::ch('}'),
                                  Key::of(KeyKind::PageDown),
                                  Key::of(KeyKind::Stop),
                                  Key::of(KeyKind::Home),
                                  Key::withShift(KeyKind::Left),
                                  Key::of(KeyKind::Left),
                                  Key::withShift(KeyKind::Down)};
  EXPECT_EQ(keys, expected);
  EXPECT_NE(keys[8], keys[9]);  // Shift is part of the key
}

TEST(KeyScript, NonAsciiIsTypedAsCodePageBytes) {
  const auto keys = parseKeyScript("\xE3\x81\x82");  // HIRAGANA LETTER A
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].character, 0x82);
  EXPECT_EQ(keys[1].character, 0xA0);
}

TEST(KeyScript, UnknownNameIsAnErrorNamingIt) {
  try {
    parseKeyScript("{Enter}{Tab}");
    FAIL() << "no error";
  } catch (const KeyScriptError& e) {
    EXPECT_NE(e.message.find("{Tab}"), std::string::npos);
  }
  EXPECT_THROW(parseKeyScript("{Enter"), KeyScriptError);
  // Found by fuzzing: a name cut by a line break made a message of two lines.
  for (std::string_view script : {"{\n)}", "{En\r\nter}", "{\x01}"}) {
    try {
      parseKeyScript(script);
      ADD_FAILURE() << "no error";
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(e.message.find_first_of("\r\n\x01"), std::string::npos) << e.message;
    }
  }
}

// Found by fuzzing: a cut-off sequence took the line break after it and typed
// it as a character. Every byte that is no part of a well-formed character is
// an error naming its place.
TEST(KeyScript, BytesThatAreNoUtf8AreAnError) {
  const std::string_view scripts[] = {
      "\xFA\n",        // the fuzzer's input: no lead byte at all
      "\xE3\x81\r\n",  // cut off before the line break
      "A\xF0{Enter}",  // cut off before a key name
      "\xE0\x80\x8A",  // overlong line feed
      "\xED\xA0\x80",  // surrogate
      "\x80",          // a lone continuation byte
      "\xC1\xBF",      // overlong
  };
  for (std::string_view script : scripts) {
    try {
      const auto keys = parseKeyScript(script);
      ADD_FAILURE() << "read as " << keys.size() << " keys: " << ::testing::PrintToString(std::string(script));
    } catch (const KeyScriptError& e) {
      EXPECT_NE(e.message.find(script[0] == 'A' ? "byte 1 " : "byte 0 "), std::string::npos) << e.message;
    }
  }
  // Well-formed characters of two and three bytes still type.
  EXPECT_EQ(parseKeyScript("\xC2\xA7\xEF\xBD\xB1").size(), 3u);  // SECTION SIGN, HALFWIDTH KATAKANA A
}

}  // namespace
}  // namespace kolven::platform
