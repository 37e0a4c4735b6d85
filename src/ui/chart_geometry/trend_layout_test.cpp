#include "ui/chart_geometry/trend_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ui/chart_geometry/geometry_test_support.h"

namespace kelvra::chart {
namespace {

TEST(TrendLayoutTest, PointsSpreadAcrossThePlot) {
  const Rect plot{10, 0, 200, 100};
  const TrendLayout even = layoutTrend({0, 2, 4, std::nan("")}, {}, 4, plot);
  EXPECT_THAT(
      even.points,
      ::testing::Pointwise(
          PointsNear(),
          std::vector<Point>{{10, 100}, {10 + 200.0 / 3, 50}, {10 + 400.0 / 3, 0}, {210, 100}}));
  EXPECT_EQ(even.area.size(), 6u);
  EXPECT_EQ(even.area[4], (Point{210, 100}));
  EXPECT_EQ(even.area[5], (Point{10, 100}));

  // Placed by date: an hour missing on a DST day leaves its gap.
  const TrendLayout placed = layoutTrend({1, 1, 1}, {0, 3600, 3 * 3600}, 2, plot);
  EXPECT_DOUBLE_EQ(placed.points[1].x, 10 + 200.0 / 3);
  EXPECT_EQ(placed.points[2].x, 210);

  const TrendLayout single = layoutTrend({8}, {}, 4, plot);  // a one-day range
  EXPECT_EQ(single.points, (std::vector<Point>{{110, 0}}));
  EXPECT_TRUE(layoutTrend({}, {}, 1, plot).points.empty());
}

TEST(TrendLayoutTest, PointerSelectsTheNearestPoint) {
  const Rect plot{0, 0, 300, 100};
  const TrendLayout layout = layoutTrend({1, 2, 3, 4}, {}, 4, plot);  // x = 0, 100, 200, 300
  struct Case {
    Point pointer;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {{40, 90}, 0u}, {{50, 10}, 0u},  // exactly halfway: the earlier point
      {{51, 10}, 1u}, {{300, 0}, 3u}, {{301, 50}, std::nullopt}, {{150, 101}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trendPointAt(layout, plot, c.pointer), c.expected) << c.pointer.x;
}

}  // namespace
}  // namespace kelvra::chart
