#pragma once
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/polyline_thinning.h"

namespace kolven {

// The rows of a page a raster band draws, in points of the page (y growing
// downward); the whole page by default.
struct Band {
  double top = -INFINITY, bottom = INFINITY;
};

// Polylines in page coordinates as a picture strokes them, each under one of
// a number of inks and thinned as it is added: each ink's polylines are
// stroked together, in bounded batches, and a raster band strokes only the
// segments that reach its rows. Points as floats: finer than the page's
// renderers resolve.
class StrokeSet {
 public:
  explicit StrokeSet(int inks) : inks_(size_t(inks)) {}

  // Adds a polyline of count points (page coordinates) under the ink, with
  // the points within tolerance of the line through their neighbours left out.
  void add(int ink, const PicturePoint* points, size_t count, double tolerance);
  size_t pointCount() const { return points_.size(); }

  // Strokes the ink's polylines with the context's source and line settings;
  // a polyline or segment further than reach (points) from the band's rows is
  // left out.
  void stroke(cairo_t* cr, int ink, const Band& band, double reach) const;

 private:
  struct Polyline {
    size_t first;
    uint32_t count;
    float top, bottom;  // the rows it reaches
  };
  std::vector<std::vector<Polyline>> inks_;
  std::vector<PicturePoint> points_;
  std::vector<PicturePoint> kept_;  // scratch of add
};

}  // namespace kolven
