#pragma once
#include <cmath>

// Hills sin(i / hillsI) cos(j / hillsJ) with a ridge across them, at the
// grid point (i, j) from 0 of an n by n grid, so that hidden lines are cut
// both by the ridge and by the hills. The speed figures are measured on the
// hills 7 and 9 points apart.
inline double ridgeHeight(int i, int j, int n, double hillsI = 7, double hillsJ = 9) {
  const double ridge = 1.5 * std::exp(-std::pow((i - 0.7 * j - n / 5.0) / (n / 25.0 + 1), 2));
  return std::sin(i / hillsI) * std::cos(j / hillsJ) + ridge;
}
