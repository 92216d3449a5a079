#pragma once
#include <string>
#include <vector>

#include "view/live_view.h"
#include "view/view_frame.h"

namespace kolven {

// "BASE_A35_E30_H8": the base name and the view's angles and height factor.
std::string viewPictureStem(const std::string& baseName, const ViewAngles& angles);

// Writes the frame of the state as a picture in each format (SVG when none
// is given), named viewPictureStem(...).svg and so on; returns the names.
// Throws RunFailure when the base name cannot name a file or a picture cannot
// be written.
std::vector<std::string> writeViewPictures(ViewSurface& surface, const ViewState& state,
                                           const ViewPictureOptions& options);

}  // namespace kolven
