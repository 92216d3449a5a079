#pragma once
#include "core/figure_sink.h"
#include "geometry/figure_context.h"

namespace kolven {

// The wireframe of the grid as seen in figure.view, handed to the sinks as one
// ordered stream of segments: first along each column, then along each row,
// with hidden lines the visible pieces only. Hidden-line settings other than
// "Y" and "N" give no segments.
void drawWireframe(const FigureContext& figure, FigureSinks& sinks);

// Whether drawWireframe with hidden lines removed reads figure.visibility:
// not for exact trimming where the sweep of the horizon applies.
bool wireframeReadsMap(const SurfaceGrid& grid, float heightFactor, Trim trim);

}  // namespace kolven
