#pragma once
#include <string>
#include <string_view>

#include "core/progress.h"

namespace kolven {

// The "ANALYSIS" bar at the right edge while the hidden-line map is computed.
struct ProgressDisplay {
  static void show();
  // Fills the bar to floor((i * j) / (Nx * Ny) * 325) below y = 23.
  static void advance(int i, int j, int pointsX, int pointsY);
  // The bar as the hidden-line map reports to it.
  static Progress report() { return {&ProgressDisplay::show, &ProgressDisplay::advance}; }
};

// After an overview: the copy pause (copyMode "Y") and the question
// "COPY(Y/N) N"; returns "Y" or "N".
std::string endOfRunDialogue(std::string_view copyMode);

}  // namespace kolven
