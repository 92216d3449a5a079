#include "output/colour_map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/number_format.h"

namespace kolven {

namespace {

using Table = std::array<unsigned, 17>;

// The sequential map's published control points, evenly spaced from 0 to 1.
constexpr Table kSequential = {0x440154, 0x48186a, 0x472d7b, 0x424086, 0x3b528b, 0x33638d, 0x2c728e, 0x26828e, 0x21918c,
                               0x1fa088, 0x28ae80, 0x3fbc73, 0x5ec962, 0x84d44b, 0xaddc30, 0xd8e219, 0xfde725};
// Where the lines stop on it: beyond, yellow on white is hard to see.
constexpr double kSequentialEnd = 0.85;

// The diverging map's control points from deep blue (0) over white (0.5) to deep red (1).
constexpr std::array<unsigned, 11> kDiverging = {0x053061, 0x2065ab, 0x4393c3, 0x90c4dd, 0xd1e5f0, 0xf7f6f6,
                                                 0xfddbc7, 0xf3a481, 0xd6604d, 0xb1182b, 0x67001f};
// How far from the white middle the palest line stands (0 middle, 1 an end).
constexpr double kDivergingNearest = 0.4;
constexpr Rgb kZeroGrey = {0.25, 0.25, 0.25};

Rgb channelsOf(unsigned hex) {
  return {double((hex >> 16) & 0xff) / 255, double((hex >> 8) & 0xff) / 255, double(hex & 0xff) / 255};
}

// Linear interpolation between the control points, t in [0, 1].
template <size_t N>
Rgb interpolate(const std::array<unsigned, N>& table, double t) {
  t = std::clamp(t, 0.0, 1.0);
  const double at = t * double(N - 1);
  const size_t k = std::min(size_t(at), N - 2);
  const double f = at - double(k);
  const Rgb a = channelsOf(table[k]), b = channelsOf(table[k + 1]);
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

}  // namespace

Rgb sequentialColour(double t) {
  if (std::isnan(t)) t = 0;
  return interpolate(kSequential, std::clamp(t, 0.0, 1.0) * kSequentialEnd);
}

Rgb divergingColour(double t) {
  if (std::isnan(t) || t == 0) return kZeroGrey;
  const double d = kDivergingNearest + (1 - kDivergingNearest) * std::min(std::fabs(t), 1.0);
  return interpolate(kDiverging, 0.5 + (t > 0 ? d : -d) / 2);
}

Rgb LevelScale::colour(float level) const {
  if (levels.empty()) return sequentialColour(0);
  const double lowest = levels.front(), highest = levels.back();
  if (colouring == LevelColouring::Diverging) {
    const double reach = std::max(-lowest, highest);
    return divergingColour(double(level) / reach);
  }
  // A lone level has no place to show: the map's middle, well darker than white.
  if (!(highest > lowest)) return sequentialColour(0.5);
  return sequentialColour((double(level) - lowest) / (highest - lowest));
}

std::string LevelScale::text(float level) const {
  return bareForm(perLevel == 1 ? level : float(double(level) * perLevel));
}

LevelScale levelScale(std::vector<float> levels, std::string unit, double perLevel) {
  // A map's segments come in runs of one level: each run is taken once
  // before the sort, which then sorts far fewer.
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  LevelScale scale;
  scale.colouring = !levels.empty() && levels.front() < 0 && levels.back() > 0 ? LevelColouring::Diverging
                                                                               : LevelColouring::Sequential;
  scale.levels = std::move(levels);
  scale.unit = std::move(unit);
  scale.perLevel = perLevel;
  return scale;
}

}  // namespace kolven
