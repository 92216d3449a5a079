#pragma once
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/figure_view.h"

namespace kolven {

// What a segment of a figure is part of.
enum class SegmentRole : uint8_t { Wire, Frame, Level };

// One segment of a figure's ordered stream: its two points in figure
// coordinates, where the figure stands on its page (see FigureView::onPage),
// the screen colour it is drawn in and, on a contour, its level.
struct FigureSegment {
  FigurePoint a, b;
  int colour;
  SegmentRole role = SegmentRole::Wire;
  float level = 0;
};

// Consecutive segments of a figure's stream, as one item of its work makes them.
using SegmentStrip = std::vector<FigureSegment>;

// How the figure coordinates of a figure in real units (the top view) read in
// those units, rounded to single precision once:
// real x = float((uBefore + u + uAfter) * rateX + x0), y alike from v.
struct RealAxes {
  double uBefore = 0, uAfter = 0, vBefore = 0, vAfter = 0;
  double rateX = 1, rateY = 1, x0 = 0, y0 = 0;
  std::string titleX, titleY;  // code-page bytes

  FigurePoint real(FigurePoint p) const {
    return {float((uBefore + p.u + uAfter) * rateX + x0), float((vBefore + p.v + vAfter) * rateY + y0)};
  }
};

// How a figure projects the grid: a grid position (x, y) with its scaled
// height w stands at u = (x - xc) a + (y - yc) b, v = (x - xc) c + (y - yc) d
// + w e; the kept grid runs from 0 to lastX and lastY, its heights from
// lowest to highest (as kept, before the height factor).
struct FigureProjection {
  float a = 1, b = 0, c = 0, d = 1, e = 0, xc = 0, yc = 0;
  double lastX = 0, lastY = 0;
  float lowest = 0, highest = 0;
};

// What a figure tells its sinks as it starts: how it is seen, how it
// projects the grid and, for a figure in real units, its axes (none
// otherwise).
struct FigureStart {
  const FigureView& view;
  const RealAxes* axes = nullptr;
  int slots = 1;  // strips that can be on the workers at once, numbered 0..slots-1
  const FigureProjection* projection = nullptr;
};

// Where the strips of a figure go: the screen, a line-data file, a picture.
// A figure forms its strips on worker threads and hands them over in the
// stream's order; a sink does its costly part (pixels, number forms) in form,
// on the worker that made the strip, and keeps it in the strip's slot until
// take, which runs on the run's thread in order.
class SegmentSink {
 public:
  virtual void start(const FigureStart& figure) = 0;
  virtual void form(int slot, std::span<const FigureSegment> strip) = 0;
  virtual void take(int slot, std::span<const FigureSegment> strip) = 0;

 protected:
  ~SegmentSink() = default;
};

// The sinks a run gives a figure, handed each strip in turn.
class FigureSinks {
 public:
  FigureSinks() = default;
  explicit FigureSinks(std::vector<SegmentSink*> sinks) : sinks_(std::move(sinks)) {}

  // The same sinks but those given.
  FigureSinks without(std::span<SegmentSink* const> left) const {
    std::vector<SegmentSink*> kept;
    for (SegmentSink* s : sinks_)
      if (std::find(left.begin(), left.end(), s) == left.end()) kept.push_back(s);
    return FigureSinks(std::move(kept));
  }

  void start(const FigureStart& figure) {
    view_ = &figure.view;
    for (SegmentSink* s : sinks_) s->start(figure);
  }
  // On a worker: puts the strip's points where the figure stands on the page,
  // then lets each sink form it.
  void form(int slot, SegmentStrip& strip) const {
    if (view_->halved())
      for (FigureSegment& s : strip) {
        s.a = view_->onPage(s.a);
        s.b = view_->onPage(s.b);
      }
    for (SegmentSink* s : sinks_) s->form(slot, strip);
  }
  // In order: each sink takes the strip, which is then emptied for reuse.
  void take(int slot, SegmentStrip& strip) const {
    for (SegmentSink* s : sinks_) s->take(slot, strip);
    strip.clear();
  }

 private:
  std::vector<SegmentSink*> sinks_;
  const FigureView* view_ = nullptr;
};

}  // namespace kolven
