#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics_plane.h"
#include "platform/text_layer.h"

// The one picture of the machine's screen, shared by the window, the
// screenshot and the hard copy.
namespace kolven::platform {

struct Machine;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Colour 0 black, 1-7 blue green cyan red magenta brown light grey, 8 dark
// grey, 9-15 the bright forms of 1-7.
const std::array<Rgb, 16>& palette();

// 640 by 400 pixels, 3 bytes (R, G, B) each, rows from the top.
struct Picture {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(kScreenWidth * kScreenHeight * 3, 0);
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * kScreenWidth + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

// Graphics first, then the text cells on top: a blank cell lets the graphics
// through, a glyph sets only its own pixels.
void renderScreen(const TextLayer& text, const GraphicsPlane& graphics, Picture& picture);
Picture renderScreen(const Machine& machine);

// Where the picture stands in a window of the given size, centred: scaled by
// the largest whole factor that fits, or shrunk with its aspect kept when the
// window is smaller than the screen.
struct ScreenFit {
  int x = 0, y = 0, width = kScreenWidth, height = kScreenHeight;
};
ScreenFit fitScreen(int windowWidth, int windowHeight);

}  // namespace kolven::platform
