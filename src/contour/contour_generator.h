#pragma once
#include "geometry/figure_context.h"

namespace kolven {

// Draws one contour figure (frame and segments, at figure.contourInterval) and,
// in a file-making run, appends it to the open line-data file. The cells are
// walked on figure.threads threads (0: every core); what is drawn and written,
// and its order, do not depend on it.
void generateContours(const FigureContext& figure);

}  // namespace kolven
