#include "output/plot_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/failure_messages.h"
#include "core/number_format.h"

namespace kolven {
namespace {

// Within about a quarter of a degree of 0 or 180 the sine is too small to divide by.
constexpr double kSineBranchLimit = 0.0043633;

double nearest(double t) { return std::nearbyint(t); }

std::string stretchedText(int16_t bound) {
  const float stretched = float(double(bound) / double(0.714f));
  std::string text = displayForm(stretched);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

void computePlotWindow(int16_t nx, const FigureView& view, PlotWindow& window) {
  const double n = nx;
  const double angle = double(view.azimuthDeg) * kDegree;
  double p, q;
  if (std::fabs(std::cos(angle)) <= std::cos(kSineBranchLimit)) {
    p = nearest(n / 2 / std::sin(angle));
    q = nearest(-n / 2 / std::sin(angle));
  } else if (view.azimuthDeg != 180.0f || view.elevationDeg != 90.0f) {
    p = nearest(n / 2 / std::cos(angle));
    q = nearest(-n / 2 / std::cos(angle));
  } else {
    p = nearest(-n / 2);
    q = nearest(n / 2);
  }
  const double lower = std::min(p, q) - 10;
  const double upper = std::max(p, q) + 10;
  // Written this way round so that a NaN bound is refused too.
  if (!(lower >= INT16_MIN && upper <= INT16_MAX)) throw failure(Failure::PlotWindowTooLarge);

  window.W = int16_t(lower);
  window.U = int16_t(upper);
  window.lowerText = std::to_string(window.W);
  window.upperText = std::to_string(window.U);
  window.lowerStretchedText = stretchedText(window.W);
  window.upperStretchedText = stretchedText(window.U);
}

}  // namespace kolven
