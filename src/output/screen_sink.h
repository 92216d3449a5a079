#pragma once
#include <optional>
#include <span>
#include <vector>

#include "core/figure_sink.h"
#include "platform/line_raster.h"

namespace kolven {

// The screen as a sink: each figure in the viewport of its place on the page,
// the page's square as the world window, a figure point (u, v) drawn at
// (u, -v) since the window's y grows downward. The pixels are found on the
// workers, set in order.
class ScreenSink final : public SegmentSink {
 public:
  // verticalScale: 0.75 on a run's first drawing, 1 in the copy layout.
  explicit ScreenSink(float verticalScale) : verticalScale_(verticalScale) {}

  void start(const FigureStart& figure) override;
  void form(int slot, std::span<const FigureSegment> strip) override;
  void take(int slot, std::span<const FigureSegment> strip) override;

 private:
  float verticalScale_;
  std::optional<platform::LineRaster> raster_;
  std::vector<platform::LineBatch> batches_;
};

}  // namespace kolven
