#pragma once
#include "geometry/figure_context.h"

namespace kolven {

// Draws one contour figure (frame and segments, at figure.contourInterval) and,
// in a file-making run, appends it to the open line-data file.
void generateContours(const FigureContext& figure);

}  // namespace kolven
