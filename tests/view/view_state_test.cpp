/*
 * Checks how keys change the view's state, with no drawing involved. A state is built by hand or
 * from the parameter settings, then keys are applied to it in place, one after another. Each test
 * compares the step a key returns, or the values it leaves, with what is expected. The state holds
 * the angles it opened on beside the current ones: keys move only the current ones, and Home goes
 * back to the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/view_state.h"

namespace kolven {
namespace {

using platform::Key;
using platform::KeyKind;

// Sets both the opening and the current angles, as Home needs the first; the switches keep their
// defaults.
ViewState at(float azimuth, float elevation, float height) {
  ViewState s;
  s.opened = s.now = {azimuth, elevation, height};
  return s;
}

TEST(ViewKeys, TurnAndScaleTheView) {
  struct Case {
    const char* what;
    ViewState from;
    Key key;
    ViewStep step;
    // Compared whatever the step, so a refused or ignored key must leave these as they were in
    // from.
    ViewAngles after;
  };
  // Two wheel notches divide twice: 8 / 1.25 / 1.25 = 5.12. Dragging by (10, -4) adds 5 to the
  // azimuth and takes 2 from the elevation. Up from 88 stops at 90 and still redraws, since the
  // angle moved; from 90 nothing can move, so the key is refused.
  const std::vector<Case> cases = {
      {"Right turns by 5", at(30, 30, 8), Key::of(KeyKind::Right), ViewStep::Redraw, {35, 30, 8}},
      {"Shift+Left by 1", at(30, 30, 8), Key::withShift(KeyKind::Left), ViewStep::Redraw, {29, 30, 8}},
      {"Left wraps below 0", at(2, 30, 8), Key::of(KeyKind::Left), ViewStep::Redraw, {357, 30, 8}},
      {"Right wraps at 360", at(355, 30, 8), Key::of(KeyKind::Right), ViewStep::Redraw, {0, 30, 8}},
      {"Up by 5", at(30, 30, 8), Key::of(KeyKind::Up), ViewStep::Redraw, {30, 35, 8}},
      {"Shift+Down by 1", at(30, 30, 8), Key::withShift(KeyKind::Down), ViewStep::Redraw, {30, 29, 8}},
      {"Up stops at 90", at(30, 88, 8), Key::of(KeyKind::Up), ViewStep::Redraw, {30, 90, 8}},
      {"Up at 90 is refused", at(30, 90, 8), Key::of(KeyKind::Up), ViewStep::Refused, {30, 90, 8}},
      {"Down stops at -90", at(30, -87, 8), Key::of(KeyKind::Down), ViewStep::Redraw, {30, -90, 8}},
      {"Page Up times 1.25", at(30, 30, 8), Key::of(KeyKind::PageUp), ViewStep::Redraw, {30, 30, 10}},
      {"Page Down over 1.25", at(30, 30, 10), Key::of(KeyKind::PageDown), ViewStep::Redraw, {30, 30, 8}},
      {"a negative factor keeps its sign", at(30, 30, -8), Key::of(KeyKind::PageUp), ViewStep::Redraw, {30, 30, -10}},
      {"a factor of 0 cannot be scaled", at(30, 30, 0), Key::of(KeyKind::PageUp), ViewStep::Refused, {30, 30, 0}},
      {"wheel two notches towards the user", at(30, 30, 8), Key::wheel(-2), ViewStep::Redraw, {30, 30, 5.12f}},
      {"drag turns both, half a degree a pixel", at(30, 30, 8), Key::drag(10, -4), ViewStep::Redraw, {35, 28, 8}},
      {"Enter keeps", at(30, 30, 8), Key::of(KeyKind::Enter), ViewStep::Keep, {30, 30, 8}},
      {"Esc drops", at(30, 30, 8), Key::of(KeyKind::Escape), ViewStep::Drop, {30, 30, 8}},
      {"s writes pictures", at(30, 30, 8), Key::ch('s'), ViewStep::Pictures, {30, 30, 8}},
      {"another letter does nothing", at(30, 30, 8), Key::ch('X'), ViewStep::Nothing, {30, 30, 8}},
      {"Backspace does nothing", at(30, 30, 8), Key::of(KeyKind::Backspace), ViewStep::Nothing, {30, 30, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, because the key changes the state in place and c.from is still needed for the last
    // check.
    ViewState s = c.from;
    EXPECT_EQ(applyViewKey(s, c.key), c.step);
    EXPECT_FLOAT_EQ(s.now.azimuthDeg, c.after.azimuthDeg);
    EXPECT_FLOAT_EQ(s.now.elevationDeg, c.after.elevationDeg);
    EXPECT_FLOAT_EQ(s.now.heightFactor, c.after.heightFactor);
    EXPECT_EQ(s.opened, c.from.opened);
  }
}

TEST(ViewKeys, HomeAndTheSwitches) {
  ViewState s = at(30, 30, 8);
  EXPECT_EQ(applyViewKey(s, Key::of(KeyKind::Home)), ViewStep::Nothing);  // already there
  // One key for each value, giving 35, 25 and 10, so Home has to restore all three.
  applyViewKey(s, Key::of(KeyKind::Right));
  applyViewKey(s, Key::of(KeyKind::Down));
  applyViewKey(s, Key::of(KeyKind::PageUp));
  EXPECT_EQ(applyViewKey(s, Key::of(KeyKind::Home)), ViewStep::Redraw);
  EXPECT_EQ(s.now, (ViewAngles{30, 30, 8}));

  // Read rather than assumed, so the checks hold whatever the defaults are.
  const bool hidden = s.hiddenRemoved, contours = s.contours;
  EXPECT_EQ(applyViewKey(s, Key::ch('h')), ViewStep::Redraw);
  EXPECT_EQ(applyViewKey(s, Key::ch('C')), ViewStep::Redraw);
  EXPECT_EQ(s.hiddenRemoved, !hidden);
  EXPECT_EQ(s.contours, !contours);
  applyViewKey(s, Key::ch('H'));
  EXPECT_EQ(s.hiddenRemoved, hidden);
}

TEST(ViewKeys, OpensOnTheSettings) {
  ParameterSet p;
  p.azimuthDeg = 400;  // the menu takes any angle; the view keeps it until a key turns it
  p.elevationDeg = 120;
  p.heightFactor = -3;
  for (const auto& [g, removed] : std::vector<std::pair<std::string, bool>>{{"Y", true}, {"N", false}}) {
    p.hiddenLine = g;
    const ViewState s = openingState(p);
    EXPECT_EQ(s.now, (ViewAngles{400, 120, -3}));
    EXPECT_EQ(s.opened, s.now);
    EXPECT_EQ(s.hiddenRemoved, removed) << g;
    EXPECT_FALSE(s.contours);
  }
  // Right takes 400 to 405, which wraps to 45; Up from 120 is held at 90.
  ViewState s = openingState(p);
  applyViewKey(s, Key::of(KeyKind::Right));
  applyViewKey(s, Key::of(KeyKind::Up));
  EXPECT_EQ(s.now, (ViewAngles{45, 90, -3}));
}

}  // namespace
}  // namespace kolven
