#pragma once
#include <string>

namespace kolven::testing {

// The text of an n by n data file: whole heights 0 to 22 in slanted bands, a
// contour or two per cell, one row a line.
inline std::string gridText(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) bytes += std::to_string((i * 7 + j * 13) % 23) + " ";
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace kolven::testing
