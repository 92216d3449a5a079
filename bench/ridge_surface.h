#pragma once
#include <cmath>

// The surface the speed figures are measured on: sin(x/7) cos(y/9) with a
// ridge across it, at the grid point (i, j) from 0 of an n by n grid.
inline double ridgeHeight(int i, int j, int n) {
  const double ridge = 1.5 * std::exp(-std::pow((i - 0.7 * j - n / 5.0) / (n / 25.0 + 1), 2));
  return std::sin(i / 7.0) * std::cos(j / 9.0) + ridge;
}
