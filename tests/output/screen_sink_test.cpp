#include "output/screen_sink.h"

#include <gtest/gtest.h>

#include "core/screen_layout.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace kolven {
namespace {

struct PlaceCase {
  PagePlace place;
  int cell;
  float verticalScale;
  PixelBox viewport;
};

// The page's square is the world window, y downward; the viewport is the
// place's on the screen layout.
TEST(ScreenSink, FigureStandsInItsPlaceWithThePageAsWorldWindow) {
  const PlaceCase cases[] = {
      {PagePlace::Whole, 0, 0.75f, fileViewport(0.75f)},
      {PagePlace::LowerHalf, 0, 1.0f, fileViewport(1.0f)},
      {PagePlace::UpperHalf, 0, 0.75f, fileViewport(0.75f)},
      {PagePlace::OverviewCell, 2, 0.75f, overviewViewport(2, 0.75f)},
      {PagePlace::OverviewCell, 4, 1.0f, overviewViewport(4, 1.0f)},
  };
  for (const PlaceCase& c : cases) {
    platform::Machine m;
    platform::ScopedMachine scope(m);
    FigureView view;
    view.place = c.place;
    view.overviewCell = c.cell;
    view.page = {-20, 50};
    ScreenSink screen(c.verticalScale);
    screen.start({view, nullptr, 2});
    EXPECT_EQ(m.graphics.window.left, -20);
    EXPECT_EQ(m.graphics.window.top, -50);
    EXPECT_EQ(m.graphics.window.right, 50);
    EXPECT_EQ(m.graphics.window.bottom, 20);
    EXPECT_EQ(m.graphics.viewport.left, c.viewport.left);
    EXPECT_EQ(m.graphics.viewport.top, c.viewport.top);
    EXPECT_EQ(m.graphics.viewport.right, c.viewport.right);
    EXPECT_EQ(m.graphics.viewport.bottom, c.viewport.bottom);

    // A segment up the right half: (u, v) drawn at (u, -v), set only when taken.
    const FigureSegment up{{10, -10}, {10, 40}, 5};
    screen.form(1, {&up, 1});
    const platform::PixelPoint low = platform::worldToPixel(m.graphics, 10, 10),
                               high = platform::worldToPixel(m.graphics, 10, -40);
    EXPECT_LT(high.y, low.y);
    const int x = int(std::lround(low.x)), y = int(std::lround((low.y + high.y) / 2));
    EXPECT_EQ(m.graphics.at(x, y), 0);
    screen.take(1, {&up, 1});
    EXPECT_EQ(m.graphics.at(x, y), 5);
  }
}

}  // namespace
}  // namespace kolven
