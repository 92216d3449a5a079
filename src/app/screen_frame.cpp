/*
 * Paints the fixed surroundings of the menu by absolute row and column on an 80-column screen,
 * clearing it first; nothing is kept between calls.
 */
#include "app/screen_frame.h"

#include <string>

#include "core/screen_layout.h"
#include "platform/platform.h"

namespace kolven {

using platform::writeAt;

void drawScreenFrame() {
  namespace pf = platform;
  pf::clearScreen();
  // A run may leave a figure viewport behind; the menu draws in screen pixels.
  platform::resetScreenWindow();

  std::string banner = "  KOLVEN for RI_98 VER.2.1";
  banner.resize(52, ' ');
  pf::setTextColour(kTextColour);
  writeAt(1, 1, std::string(15, '=') + banner + std::string(13, '='));

  pf::setTextColour(kFrameColour);
  writeAt(2, 1,
          kTopLeftCorner + std::string(15, kHorizontalLine) + " 3D-WIREFRAME/CONTOUR PARAMETER SETUP " +
              std::string(8, kHorizontalLine));
  // The title part ends in column 62 (1 + 15 + 38 + 8); from column 66, a ten-character date puts
  // the corner in column 80, above the side line.
  writeAt(2, 66, pf::today() + "   " + kHorizontalLine + kTopRightCorner);
  for (int row = 3; row <= 22; ++row) {
    writeAt(row, 1, std::string(1, kVerticalLine));
    writeAt(row, 80, std::string(1, kVerticalLine));
  }
  writeAt(23, 1, kBottomLeftCorner + std::string(78, kHorizontalLine) + kBottomRightCorner);
}

}  // namespace kolven
