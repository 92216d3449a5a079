#pragma once
#include <functional>

namespace kolven {

// How a long computation shows how far it has come: the run's "ANALYSIS" bar
// on the screen, a bar on a terminal in batch runs, or nothing at all.
struct Progress {
  std::function<void()> begin;
  // Done so far: i times j of the pointsX times pointsY points.
  std::function<void(int i, int j, int pointsX, int pointsY)> advance;

  void started() const {
    if (begin) begin();
  }
  void reached(int i, int j, int pointsX, int pointsY) const {
    if (advance) advance(i, j, pointsX, pointsY);
  }
};

}  // namespace kolven
