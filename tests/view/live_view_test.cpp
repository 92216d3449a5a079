#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "view/view_fixture.h"
#include "view/view_screen.h"

namespace kolven::testing {
namespace {

using LiveView = ViewFixture;

// The status line without the frame's time, which is measured.
std::string anglesOnStatus(const std::string& status) { return status.substr(0, status.find("  FRAME")); }

// The value a menu row shows, without its blanks.
std::string menuValue(const std::string& row) {
  std::string value = row.substr(26, 14);
  value.erase(0, value.find_first_not_of(' '));
  value.erase(value.find_last_not_of(' ') + 1);
  return value;
}

TEST_F(LiveView, KeysTurnTheViewAndTheStatusLineSaysSo) {
  EXPECT_FALSE(runView("{Right}{Right}{S-Up}{PgUp}{S-Left}"));
  EXPECT_EQ(anglesOnStatus(row(kViewStatusRow)), "   AZIMUTH 39  ELEVATION 31  HEIGHT 10");
  EXPECT_NE(row(kViewStatusRow).find("MS"), std::string::npos);
  EXPECT_EQ(keys.frames, 6);               // the first, then one a key
  EXPECT_EQ(state.params.azimuthDeg, 30);  // nothing is kept before Enter
}

TEST_F(LiveView, EnterKeepsTheAnglesEscDropsThem) {
  struct Case {
    const char* script;
    float azimuth, elevation, height;
  };
  const std::vector<Case> cases = {
      {"{Left}{Down}{Down}{PgDn}{Enter}", 25, 20, 6.4f},
      {"{Left}{Down}{PgDn}{Esc}", 30, 30, 8},
      {"{Left}{Down}{PgUp}{Home}{Enter}", 30, 30, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    state = ProgramState{};
    EXPECT_FALSE(runView(c.script));
    EXPECT_FLOAT_EQ(state.params.azimuthDeg, c.azimuth);
    EXPECT_FLOAT_EQ(state.params.elevationDeg, c.elevation);
    EXPECT_FLOAT_EQ(state.params.heightFactor, c.height);
    // Back at the menu, items B, C and D show them.
    EXPECT_NE(row(2).find("3D-WIREFRAME/CONTOUR PARAMETER SETUP"), std::string::npos);
    EXPECT_EQ(menuValue(row(14)), bareForm(c.height));
    EXPECT_EQ(menuValue(row(15)), bareForm(c.azimuth));
    EXPECT_EQ(menuValue(row(16)), bareForm(c.elevation));
  }
}

}  // namespace
}  // namespace kolven::testing

namespace kolven::testing {
namespace {

TEST_F(LiveView, KeysThatWaitAreDrawnOnceAndTheViewSettlesTheSame) {
  // Every key of the script its own frame, then all keys waiting at once: the
  // second draws two frames (the first, and one for all the keys) and ends on
  // the same screen.
  const std::string script = "{Right}{Right}{Up}{PgUp}C{S-Right}{Down}{Left}{PgDn}{PgDn}";
  EXPECT_FALSE(runView(script));
  EXPECT_EQ(keys.frames, 11);
  const std::vector<uint8_t> everyFrame = machine.graphics.pixels;
  const std::string status = anglesOnStatus(row(kViewStatusRow));

  keys.frames = 0;
  keys.keysWaiting = true;
  state = ProgramState{};
  EXPECT_FALSE(runView(script));
  EXPECT_EQ(keys.frames, 2);
  EXPECT_EQ(anglesOnStatus(row(kViewStatusRow)), status);
  EXPECT_TRUE(machine.graphics.pixels == everyFrame);
}

TEST_F(LiveView, RefusalsRingTheBellAndKeepTheView) {
  writeGrid(24, 30, 88, 8, "Y");
  EXPECT_FALSE(runView("{Up}{Up}{Right}"));
  EXPECT_EQ(keys.bells(), (std::vector<size_t>{2}));  // the second Up: already at 90
  EXPECT_EQ(anglesOnStatus(row(kViewStatusRow)), "   AZIMUTH 35  ELEVATION 90  HEIGHT 8");
}

TEST_F(LiveView, AViewThatCannotOpenIsRefusedAtTheMenu) {
  std::filesystem::remove(scratch.path() / "V.DAT");
  EXPECT_FALSE(runView(""));  // the message stays until the next key
  EXPECT_NE(row(22).find("NO FILE: V.DAT"), std::string::npos);
  EXPECT_EQ(keys.bells().size(), 1u);
  EXPECT_EQ(state.params.azimuthDeg, 30);
}

TEST_F(LiveView, SWritesTheViewAsPicturesNamedAfterTheAngles) {
  EXPECT_FALSE(runView("{Right}{S-Down}S"));
  const std::filesystem::path svg = scratch.path() / "VIEW_A35_E29_H8.svg";
  ASSERT_TRUE(std::filesystem::exists(svg));
  const std::string bytes = readBytes(svg);
  EXPECT_NE(bytes.find("<svg"), std::string::npos);
  EXPECT_GT(bytes.size(), 10000u);  // the wireframe's lines, not an empty page
  EXPECT_NE(row(kViewNoteRow).find("PICTURES: VIEW_A35_E29_H8.svg"), std::string::npos);
  EXPECT_TRUE(keys.bells().empty());

  // Each format asked for; a base name that names no file is refused on the note line.
  state = ProgramState{};
  state.viewPictures.formats = {PictureFormat::Png, PictureFormat::Pdf};
  EXPECT_FALSE(runView("{Left}S"));
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "VIEW_A25_E30_H8.png"));
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "VIEW_A25_E30_H8.pdf"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "VIEW_A25_E30_H8.svg"));

  writeBytes(scratch.path() / "V.CFG", "\"V.DAT\",\"*\",24,24,1,1,\"N\",\"N\",-40,8,30,30,.5,\"S\",\"Y\"\r\n");
  state = ProgramState{};
  EXPECT_FALSE(runView("S"));
  EXPECT_NE(row(kViewNoteRow).find("PK-FILES NEED A NAME"), std::string::npos);
  EXPECT_EQ(keys.bells().size(), 1u);
}

}  // namespace
}  // namespace kolven::testing

namespace kolven::testing {
namespace {

TEST_F(LiveView, OpensOnAGridAloneWithTheViewABatchRunGivesIt) {
  std::string table;
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 30; ++column) table += (column ? "," : "") + std::to_string((row * column) % 7);
    table += "\n";
  }
  writeBytes(scratch.path() / "T.csv", table);
  for (const platform::Key& k : platform::parseKeyScript("{Right}{Enter}")) keys.push(k);
  state.params.dataFileName = "T.csv";
  EXPECT_THROW(runProgram(state, StartScreen::ViewOfGrid), platform::StopSignal);
  EXPECT_EQ(keys.frames, 2);
  EXPECT_EQ(state.params.nx, 30);  // the grid's sizes, taken from the file
  EXPECT_EQ(state.params.ny, 20);
  EXPECT_EQ(state.params.azimuthDeg, 35);
  EXPECT_EQ(state.params.elevationDeg, 30);
}

}  // namespace
}  // namespace kolven::testing
