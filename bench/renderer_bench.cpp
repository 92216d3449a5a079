// The full picture as the window draws it: every pixel of graphics under a
// screen full of text, half of it double-byte.
#include <benchmark/benchmark.h>

#include "platform/graphics_plane.h"
#include "platform/renderer.h"
#include "platform/text_layer.h"

namespace {

using namespace kolven::platform;

void BM_RenderFullScreen(benchmark::State& state) {
  TextLayer text;
  GraphicsPlane graphics;
  for (int i = 0; i < 400; ++i) drawLine(graphics, 0, i, 639, 399 - i, i % 16);
  for (int row = 1; row <= kTextRows; ++row) {
    locateText(text, row, 1);
    text.colour = row % 15 + 1;
    for (int k = 0; k < 10; ++k) writeTextBytes(text, row % 2 ? "\x93\xFA\x96\x7B\x82\xA0\x82\xA2" : "KOLVEN=1");
  }
  Picture picture;
  for (auto _ : state) {
    renderScreen(text, graphics, picture);
    benchmark::DoNotOptimize(picture.rgb.data());
  }
}
BENCHMARK(BM_RenderFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
