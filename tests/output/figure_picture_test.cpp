#include "output/figure_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolven {
namespace {

TEST(RoundTicks, RoundStepsCoveringTheRange) {
  struct Case {
    double from, to;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {-36, 36, {-30, -20, -10, 0, 10, 20, 30}},
      {0, 12.25, {0, 2, 4, 6, 8, 10, 12}},
      {0, 4, {0, .5, 1, 1.5, 2, 2.5, 3, 3.5, 4}},
      {5, -5, {-4, -2, 0, 2, 4}},  // either order
      {100, 100.3, {100, 100.05, 100.1, 100.15, 100.2, 100.25, 100.3}},
      {3, 3, {3}},  // nothing to divide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    const std::vector<double> got = roundTicks(c.from, c.to);
    ASSERT_EQ(got.size(), c.ticks.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.ticks[k], 1e-9);
  }
}

}  // namespace
}  // namespace kolven
