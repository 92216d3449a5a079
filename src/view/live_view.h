#pragma once
#include <vector>

#include "core/parameter_set.h"
#include "output/figure_picture.h"

namespace kolven {

// What the view's S key writes: the formats given on the command line (SVG
// when none), written as the command line asks.
struct ViewPictureOptions {
  std::vector<PictureFormat> formats;
  PictureOptions picture;
};

enum class ViewExit { Kept, Dropped };

// The live view on the settings: reads the data file as a run does (a
// refusal throws RunFailure before the screen changes), then turns the
// surface by its keys until Enter (the angles and the height factor put into
// the settings) or Esc (the settings as they were). F10 ends the program by
// StopSignal. The screen is left for the caller to redraw.
// verticalScale: the file-making run's, 0.75, or 1 once the copy layout was chosen.
ViewExit runLiveView(ParameterSet& params, float verticalScale, const ViewPictureOptions& pictures);

}  // namespace kolven
