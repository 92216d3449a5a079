#pragma once
#include "core/figure_sink.h"
#include "geometry/figure_context.h"

namespace kolven {

// One contour figure at figure.contourInterval, handed to the sinks as one
// ordered stream: the frame of the kept grid (not in real units), then the
// level segments of the cells. The cells are walked on figure.threads threads
// (0: every core); the stream and its order do not depend on it.
void generateContours(const FigureContext& figure, FigureSinks& sinks);

}  // namespace kolven
