#pragma once
#include "geometry/figure_context.h"

namespace kolven {

// Draws the wireframe on the current viewport and window and, in a file-making
// run, appends its segments to the open line-data file.
void drawWireframe(const FigureContext& figure);

}  // namespace kolven
