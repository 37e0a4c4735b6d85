#include "ui/chart_geometry/bar_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ui/chart_geometry/geometry_test_support.h"

namespace kelvra::chart {
namespace {

TEST(BarLayoutTest, VerticalBandsGrowFromTheBottom) {
  BarLayoutInput input;
  input.values = {2, 4, -1, std::nan("")};
  input.axisMax = 4;
  input.bandFill = 0.5;
  const BarLayout layout = layoutBars(input, {10, 0, 400, 100});
  ASSERT_EQ(layout.bars.size(), 4u);
  EXPECT_THAT(layout.bars[0], IsNearRect(Rect{10 + 25, 50, 50, 50}));
  EXPECT_THAT(layout.bars[1], IsNearRect(Rect{10 + 125, 0, 50, 100}));
  EXPECT_EQ(layout.bars[2].height, 0);  // negative and missing values draw nothing
  EXPECT_EQ(layout.bars[3].height, 0);
  EXPECT_EQ(layout.bars[3].y, 100);
  EXPECT_EQ(layout.domainMin, -0.5);
  EXPECT_EQ(layout.domainMax, 3.5);
}

TEST(BarLayoutTest, HorizontalBandsRunTopDownAndKeepWithinThePlot) {
  BarLayoutInput input;
  input.values = {3, 6};
  input.axisMax = 3;  // the second bar is held at the edge
  input.orientation = BarOrientation::horizontal;
  input.bandFill = 0.6;
  input.maxThickness = 10;
  const BarLayout layout = layoutBars(input, {0, 20, 300, 100});
  ASSERT_EQ(layout.bars.size(), 2u);
  EXPECT_THAT(layout.bars[0], IsNearRect(Rect{0, 20 + 25 - 5, 300, 10}));
  EXPECT_THAT(layout.bars[1], IsNearRect(Rect{0, 20 + 75 - 5, 300, 10}));
}

TEST(BarLayoutTest, PositionedBarsStandAtTheirHours) {
  BarLayoutInput input;
  input.values = {5, 10};
  input.positions = {0, 12};
  input.domainMin = -0.5;
  input.domainMax = 23.5;
  input.axisMax = 10;
  input.bandFill = 1;
  const BarLayout layout = layoutBars(input, {0, 0, 240, 50});
  ASSERT_EQ(layout.bars.size(), 2u);
  EXPECT_THAT(layout.bars[0], IsNearRect(Rect{0, 25, 10, 25}));
  EXPECT_THAT(layout.bars[1], IsNearRect(Rect{120, 0, 10, 50}));
  EXPECT_TRUE(layoutBars({.values = {1}, .positions = {1, 2}}, {0, 0, 10, 10}).bars.empty());
}

TEST(BarLayoutTest, PointerFindsTheBandOrTheNearestHour) {
  BarLayoutInput banded;
  banded.values = {1, 1, 1, 1};
  const Rect plot{0, 0, 400, 100};
  const BarLayout bands = layoutBars(banded, plot);

  BarLayoutInput hours;
  hours.values = {4, 9};
  hours.positions = {3, 6};
  hours.domainMin = -0.5;
  hours.domainMax = 23.5;
  const BarLayout sparse = layoutBars(hours, {0, 0, 240, 100});

  struct Case {
    const BarLayout* layout;
    Point pointer;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {&bands, {5, 99}, 0},  // low in the band, above no bar top: still the band
      {&bands, {150, 50}, 1},
      {&bands, {200, 50}, 1},  // on the border: the earlier band
      {&bands, {399, 50}, 3},
      {&bands, {401, 50}, std::nullopt},
      {&bands, {50, -1}, std::nullopt},
      {&sparse, {5 + 40, 50}, 0},  // hour 4 is nearer to 3 than to 6
      {&sparse, {5 + 46, 50}, 1},  // hour 4.6 is nearer to 6
      {&sparse, {5 + 45, 50}, 0},  // halfway: the lower hour
      {&sparse, {235, 50}, 1},     // far beyond the last hour with visits
  };
  for (const auto& c : cases) {
    const Rect area = c.layout == &bands ? plot : Rect{0, 0, 240, 100};
    EXPECT_EQ(barIndexAt(*c.layout, BarOrientation::vertical, area, c.pointer), c.expected)
        << c.pointer.x << "," << c.pointer.y;
  }
  BarLayoutInput rows = banded;
  rows.orientation = BarOrientation::horizontal;
  EXPECT_EQ(barIndexAt(layoutBars(rows, plot), BarOrientation::horizontal, plot, {390, 60}), 2u);
}

}  // namespace
}  // namespace kelvra::chart
