/*
 * Keeps thinned polylines in one shared point array, with each ink listing its pieces as a start,
 * a count and the rows they span. stroke uses those rows to pass over whole pieces, and then
 * single segments, that lie outside a band. It only reads the set, while add also overwrites the
 * scratch points.
 */
#include "output/stroke_set.h"

#include <algorithm>

namespace kolven {

namespace {

// Points stroked at once: the rasteriser's memory stays bounded.
constexpr size_t kPointsPerStroke = 8192;

}  // namespace

void StrokeSet::add(int ink, const PicturePoint* points, size_t count, double tolerance) {
  if (count < 2 || ink < 0 || size_t(ink) >= inks_.size()) return;
  thinPolyline(points, count, tolerance, kept_);
  // A long polyline is kept in pieces, each within a batch.
  for (size_t from = 0; from + 1 < kept_.size(); from += kPointsPerStroke - 1) {
    // Neighbouring pieces share a point, so no segment is lost between them: 10000 kept points
    // give points 0 to 8191, then 1809 points from 8191 on.
    const size_t n = std::min(kPointsPerStroke, kept_.size() - from);
    Polyline line{points_.size(), uint32_t(n), INFINITY, -INFINITY};
    for (size_t k = from; k < from + n; ++k) {
      line.top = std::min(line.top, kept_[k].y);
      line.bottom = std::max(line.bottom, kept_[k].y);
      points_.push_back(kept_[k]);
    }
    inks_[size_t(ink)].push_back(line);
  }
}

void StrokeSet::stroke(cairo_t* cr, int ink, const Band& band, double reach) const {
  if (ink < 0 || size_t(ink) >= inks_.size()) return;
  const double top = band.top - reach, bottom = band.bottom + reach;
  size_t inPath = 0;
  for (const Polyline& line : inks_[size_t(ink)]) {
    if (line.bottom < top || line.top > bottom) continue;
    const PicturePoint* p = points_.data() + line.first;
    const bool whole = line.top >= top && line.bottom <= bottom;
    bool down = false;  // the pen at p[k - 1]
    for (size_t k = 1; k < line.count; ++k) {
      // Left out only when both ends lie beyond the same edge; a segment that crosses the whole
      // band is drawn.
      if (!whole && (std::max(p[k - 1].y, p[k].y) < top || std::min(p[k - 1].y, p[k].y) > bottom)) {
        down = false;
        continue;
      }
      if (!down) cairo_move_to(cr, p[k - 1].x, p[k - 1].y);
      cairo_line_to(cr, p[k].x, p[k].y);
      down = true;
      if (++inPath >= kPointsPerStroke) {
        cairo_stroke(cr);
        inPath = 0;
        // cairo_stroke clears the path, so the next segment needs its own move.
        down = false;
      }
    }
  }
  if (inPath > 0) cairo_stroke(cr);
}

}  // namespace kolven
