#pragma once
#include "core/point_lines.h"
#include "core/polyline_sink.h"
#include "platform/platform.h"

namespace kolven {

// What one item of a figure's ordered work made: its pixels, and its point
// lines when the run writes a file. Formed on a worker, handed over in order.
struct FigureStrip {
  platform::LineBatch drawn;
  PointLines lines;

  // Draws the strip, then writes its lines to file (none: draw only), and
  // empties it for the next item.
  void drawThenWrite(PolylineSink* file) {
    platform::drawLines(drawn);
    if (file) file->writeFinished(lines);
    drawn.clear();
    lines.clear();
  }
};

}  // namespace kolven
