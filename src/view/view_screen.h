#pragma once
#include <string>

#include "view/view_state.h"

namespace kolven {

// The live view's screen: the figure where a file-making run draws it, the
// keys on the right, the status line and a line for what the view says
// below the figure.
inline constexpr int kViewTitleRow = 1;
inline constexpr int kViewPanelColumn = 56;
inline constexpr int kViewPanelFirstRow = 3;
inline constexpr int kViewStatusRow = 21;
inline constexpr int kViewNoteRow = 23;
inline constexpr int kViewTextColumn = 4;

// The title and the keys, with the switches as they stand.
void showViewPanel(const ViewState& state);
// "AZIMUTH 35  ELEVATION 30  HEIGHT 8  FRAME 4.2 MS", in the program's number
// forms, the frame's time to a tenth of a millisecond.
std::string statusText(const ViewAngles& angles, double frameMs, FrameDetail detail);
void showStatus(const ViewAngles& angles, double frameMs, FrameDetail detail);
// A note below the status line (pictures written, a refusal); empty clears it.
void showViewNote(const std::string& text);

}  // namespace kolven
