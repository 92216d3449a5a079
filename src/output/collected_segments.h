#pragma once
#include <optional>
#include <span>
#include <vector>

#include "core/figure_sink.h"

namespace kolven {

// A sink that keeps every segment handed to it, in the stream's order, with
// the view and real axes of the last figure started (a picture of a frame,
// arrays for a caller).
class CollectedSegments final : public SegmentSink {
 public:
  void start(const FigureStart& figure) override {
    view = figure.view;
    axes = figure.axes ? std::optional<RealAxes>(*figure.axes) : std::nullopt;
  }
  void form(int, std::span<const FigureSegment>) override {}
  void take(int, std::span<const FigureSegment> strip) override {
    segments.insert(segments.end(), strip.begin(), strip.end());
  }

  std::vector<FigureSegment> segments;
  FigureView view;
  std::optional<RealAxes> axes;
};

}  // namespace kolven
