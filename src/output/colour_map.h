#pragma once
#include <string>
#include <vector>

// The colours of contour levels on paper, from perceptual colour maps.
namespace kolven {

struct Rgb {
  double r, g, b;  // 0..1
  bool operator==(const Rgb&) const = default;
};

// A sequential map, dark violet through blue and green to yellow green, even
// in lightness; t from 0 to 1 (clamped). Its palest end, which reads poorly
// as a thin line on white, is left out.
Rgb sequentialColour(double t);

// A diverging map, deep blue through pale blue, then pale red to deep red;
// t from -1 to 1 (clamped), the sign picking the side. Its white middle is
// left out, so that every line reads on white; 0 itself is dark grey.
Rgb divergingColour(double t);

enum class LevelColouring {
  Sequential,  // the levels lie on one side of 0 (0 included)
  Diverging,   // levels below and above 0: centred on 0
};

// The colours of a run's contour levels. Every picture of the run takes its
// scale from the run's whole set of levels, so a level has one colour in all.
struct LevelScale {
  LevelColouring colouring = LevelColouring::Sequential;
  std::vector<float> levels;  // the run's levels, rising
  std::string unit;           // what the levels are named in: "dB", ...
  double perLevel = 1;        // a level's value in that unit, per unit of the level

  Rgb colour(float level) const;
  // The level as a label names it: its value in the unit, in the program's number form.
  std::string text(float level) const;
};

// The scale of the levels given (in any order; repeated ones once), named in unit.
LevelScale levelScale(std::vector<float> levels, std::string unit, double perLevel = 1);

}  // namespace kolven
