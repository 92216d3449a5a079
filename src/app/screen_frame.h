#pragma once

namespace kolven {

// Line-drawing codes of the text layer.
constexpr char kVerticalLine = 15;
constexpr char kHorizontalLine = 16;
constexpr char kTopLeftCorner = 17;
constexpr char kTopRightCorner = 18;
constexpr char kBottomLeftCorner = 19;
constexpr char kBottomRightCorner = 20;

// Clears the screen and draws the frame round the menu: the banner, the title
// row with today's date (read now), the side lines and the bottom line.
void drawScreenFrame();

}  // namespace kolven
