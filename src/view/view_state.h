#pragma once
#include "core/parameter_set.h"
#include "platform/key.h"

namespace kolven {

// How the live view sees the surface: the three settings it turns.
struct ViewAngles {
  float azimuthDeg = 0;
  float elevationDeg = 0;
  float heightFactor = 0;

  bool operator==(const ViewAngles&) const = default;
};

ViewAngles anglesOf(const ParameterSet& params);
// The settings with the angles put in (items C, D and B).
void putAngles(const ViewAngles& angles, ParameterSet& params);

// What the view shows, changed only by its keys.
struct ViewState {
  ViewAngles opened;  // as the view started: Home comes back here
  ViewAngles now;
  bool hiddenRemoved = true;  // hidden lines taken out (H turns it)
  bool contours = false;      // the contour map on the base plane (C turns it)
};

// The view as it opens on the settings: the angles they hold, hidden lines as
// item G says (a text of its own counts as taken out), no contour map.
ViewState openingState(const ParameterSet& params);

// How a frame trims its partly hidden lines: exactly, to where the surface
// hides them (the frame the view settles on), or as the line-data files do,
// at a fraction of the cost (while keys come faster than exact frames).
enum class FrameDetail { Exact, Turning };

// What a key asks of the view.
enum class ViewStep {
  Nothing,   // a key the view has no use for
  Refused,   // the view stays as it is, the bell says so
  Redraw,    // the state changed: draw the frame again
  Keep,      // Enter: back to the menu with the angles in the settings
  Drop,      // Esc: back to the menu with the settings as they were
  Pictures,  // S: the view as it stands as pictures
};

// Steps of the keys: degrees a press, and the height factor's factor.
inline constexpr float kTurnStep = 5, kFineTurnStep = 1;
inline constexpr double kHeightStep = 1.25;
// A drag of one screen pixel turns by this many degrees.
inline constexpr double kDragDegreesPerPixel = 0.5;

// Applies a key: Left and Right turn the azimuth, Up and Down the elevation
// (kTurnStep, with Shift kFineTurnStep; the pointer's drag both), Page Up and
// Page Down the height factor (the wheel too), H and C the two switches, Home
// the opening angles. The azimuth stays in [0, 360) once turned, the
// elevation in [-90, 90]. A height factor that would leave single precision
// or reach 0 is refused.
ViewStep applyViewKey(ViewState& state, const platform::Key& key);

}  // namespace kolven
