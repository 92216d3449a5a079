#pragma once
#include <cstdint>
#include <vector>

namespace kolven {

// The kept grid of heights of one run, 1-based: z(i, j) for i = 1..pointsX and
// j = 1..pointsY. Index 0 exists and holds 0.
struct SurfaceGrid {
  int16_t pointsX = 0;         // Nx
  int16_t pointsY = 0;         // Ny
  std::vector<float> heights;  // (pointsX + 1) * (pointsY + 1), j fastest
  std::vector<float> gridX;    // pointsX + 1
  std::vector<float> gridY;    // pointsY + 1
  float recordedMax = 0;
  float recordedMin = 0;
  float highestLevelStep = 0;  // T
  float lowestLevelStep = 0;   // B
  // True when a height is NaN: a point of the file without a value. Only
  // grid files hold them; a grid without holes takes no path of theirs.
  bool hasHoles = false;

  int stride() const { return pointsY + 1; }
  const float& z(int i, int j) const { return heights[size_t(i) * stride() + j]; }
  float& z(int i, int j) { return heights[size_t(i) * stride() + j]; }
};

}  // namespace kolven
