#pragma once
#include <string>
#include <vector>

#include "core/parameter_set.h"
#include "output/colour_map.h"
#include "output/level_lines.h"

namespace kolven {

// A contour map's part of a picture: the figure's contour segments joined
// into the lines of their levels as they come, and the run's scale of levels
// that colours and names them.
struct PictureContours {
  LevelLineJoiner lines;  // figure coordinates, y growing upward
  LevelScale scale;
};

// What the levels are named in after the settings have conditioned the
// heights: "dB" (decibels scaled to the cut-off shown in decibels again),
// "x maximum" after normalising, or "as read".
struct LevelNaming {
  std::string unit;
  double perLevel = 1;
};
LevelNaming levelNaming(const ParameterSet& params);

}  // namespace kolven
