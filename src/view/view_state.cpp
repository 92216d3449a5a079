/*
 * Turns keys into changes of the live view's state and tells the caller what to do next.
 * openingState builds that state from the settings, applyViewKey alters it in place key by key,
 * and putAngles carries the angles back into a set of settings. Nothing here draws, and applying a
 * key never touches the settings.
 */
#include "view/view_state.h"

#include <algorithm>
#include <cmath>

#include "core/setting_choices.h"

namespace kolven {

using platform::Key;
using platform::KeyKind;

namespace {

// fmod keeps the sign of its first argument, so -5 stays -5 and then becomes 355. A tiny negative
// such as -1e-9 ends just under 360 and rounds up to 360.0f, which the last test turns into 0.
float wrappedAzimuth(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360;
  const float f = float(a);
  return f >= 360.0f ? 0.0f : f;
}

float clampedElevation(double degrees) { return float(std::clamp(degrees, -90.0, 90.0)); }

// An angle with a zero turn is left as it stands, so moving only the elevation does not wrap an
// azimuth of 400 from the settings. Up at elevation 90 changes nothing and is refused.
ViewStep turned(ViewState& state, double azimuthBy, double elevationBy) {
  ViewAngles& a = state.now;
  const ViewAngles before = a;
  if (azimuthBy != 0) a.azimuthDeg = wrappedAzimuth(double(a.azimuthDeg) + azimuthBy);
  if (elevationBy != 0) a.elevationDeg = clampedElevation(double(a.elevationDeg) + elevationBy);
  return a == before ? ViewStep::Refused : ViewStep::Redraw;
}

// One notch up multiplies by 1.25, one down by 0.8. The range is tested on the float, before the
// state is written.
ViewStep scaledHeight(ViewState& state, int notches) {
  const double factor = std::pow(kHeightStep, notches);
  const float h = float(double(state.now.heightFactor) * factor);
  if (!std::isfinite(h) || h == 0) return ViewStep::Refused;
  state.now.heightFactor = h;
  return ViewStep::Redraw;
}

}  // namespace

ViewAngles anglesOf(const ParameterSet& params) {
  return {params.azimuthDeg, params.elevationDeg, params.heightFactor};
}

void putAngles(const ViewAngles& angles, ParameterSet& params) {
  params.azimuthDeg = angles.azimuthDeg;
  params.elevationDeg = angles.elevationDeg;
  params.heightFactor = angles.heightFactor;
}

ViewState openingState(const ParameterSet& params) {
  ViewState state;
  state.opened = state.now = anglesOf(params);
  state.hiddenRemoved = hiddenLineOf(params) != HiddenLine::Drawn;
  return state;
}

ViewStep applyViewKey(ViewState& state, const Key& key) {
  const double step = key.shifted ? kFineTurnStep : kTurnStep;
  switch (key.kind) {
    case KeyKind::Left:
      return turned(state, -step, 0);
    case KeyKind::Right:
      return turned(state, step, 0);
    case KeyKind::Up:
      return turned(state, 0, step);
    case KeyKind::Down:
      return turned(state, 0, -step);
    case KeyKind::Drag:
      return turned(state, key.dx * kDragDegreesPerPixel, key.dy * kDragDegreesPerPixel);
    case KeyKind::PageUp:
      return scaledHeight(state, 1);
    case KeyKind::PageDown:
      return scaledHeight(state, -1);
    case KeyKind::Wheel:
      return key.dy == 0 ? ViewStep::Nothing : scaledHeight(state, key.dy);
    case KeyKind::Home:
      // Home leaves the two switches alone.
      if (state.now == state.opened) return ViewStep::Nothing;
      state.now = state.opened;
      return ViewStep::Redraw;
    case KeyKind::Enter:
      return ViewStep::Keep;
    case KeyKind::Escape:
      return ViewStep::Drop;
    case KeyKind::Character:
      switch (key.character) {
        case 'H':
        case 'h':
          state.hiddenRemoved = !state.hiddenRemoved;
          return ViewStep::Redraw;
        case 'C':
        case 'c':
          state.contours = !state.contours;
          return ViewStep::Redraw;
        case 'S':
        case 's':
          return ViewStep::Pictures;
        default:
          return ViewStep::Nothing;
      }
    default:
      return ViewStep::Nothing;
  }
}

}  // namespace kolven
