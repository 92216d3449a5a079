/*
 * Draws a figure in three steps: start sets the window and empties the batches, form turns a strip
 * into its slot's batch of pixels, and take draws that batch and empties it. A slot's form must
 * have ended before its take, since both use the batch without a lock.
 */
#include "output/screen_sink.h"

#include "core/screen_layout.h"
#include "platform/platform.h"

namespace kolven {

void ScreenSink::start(const FigureStart& figure) {
  setViewport(figureViewport(figure.view, verticalScale_));
  const PageSquare& page = figure.view.page;
  // With v negated, the range lower to upper becomes -upper to -lower.
  platform::setWorldWindow(page.lower, -page.upper, page.upper, -page.lower);
  raster_.emplace(platform::lineRaster());
  if (batches_.size() < size_t(figure.slots)) batches_.resize(size_t(figure.slots));
  for (platform::LineBatch& batch : batches_) batch.clear();
}

void ScreenSink::form(int slot, std::span<const FigureSegment> strip) {
  // Filled apart from its neighbours in the list, which other workers fill.
  platform::LineBatch batch = std::move(batches_[size_t(slot)]);
  for (const FigureSegment& s : strip) raster_->add(batch, s.a.u, -double(s.a.v), s.b.u, -double(s.b.v), s.colour);
  batches_[size_t(slot)] = std::move(batch);
}

void ScreenSink::take(int slot, std::span<const FigureSegment>) {
  platform::LineBatch& batch = batches_[size_t(slot)];
  platform::drawLines(batch);
  batch.clear();
}

}  // namespace kolven
