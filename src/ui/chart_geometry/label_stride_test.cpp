#include "ui/chart_geometry/label_stride.h"

#include <gtest/gtest.h>

#include "ui/chart_geometry/geometry_test_support.h"
#include "ui/chart_geometry/nearest_point.h"
#include "ui/chart_geometry/tooltip_placement.h"

namespace kelvra::chart {
namespace {

TEST(LabelStrideTest, EveryKthLabelThatFits) {
  struct Case {
    std::size_t count;
    double slotWidth;
    double labelWidth;
    std::size_t minimumStride;
    std::size_t expected;
  };
  const Case cases[] = {
      {7, 60, 30, 1, 1},    // a week of dates: all fit
      {365, 2, 34, 1, 18},  // a year in 730 px: (34 + 2) / 2
      {16, 40, 20, 2, 2},   // a screen's own rule (every second day) when it fits
      {30, 10, 40, 3, 5},   // and the fit when the rule is too dense
      {10, 0, 20, 1, 10},   // no width: the first label only
      {1, 5, 100, 1, 1},   {0, 5, 10, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(labelStride(c.count, c.slotWidth, c.labelWidth, 2, c.minimumStride), c.expected)
        << c.count << " labels " << c.slotWidth << " apart";
  }
}

TEST(NearestPointTest, EarlierWinsATie) {
  struct Case {
    std::vector<double> xs;
    double x;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {{0, 10, 20}, 5, 0u},  // exactly halfway
      {{0, 10, 20}, 5.01, 1u},     {{0, 10, 20}, 99, 2u}, {{3, 3}, 3, 0u},
      {{std::nan(""), 10}, 0, 1u}, {{}, 0, std::nullopt}, {{1}, std::nan(""), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(nearestIndex(c.xs, c.x), c.expected) << c.x;
}

TEST(TooltipPlacementTest, FollowsThePointerInsideTheBounds) {
  const Rect bounds{0, 0, 300, 150};
  const Size tip{80, 40};
  struct Case {
    Point anchor;
    Point expected;
  };
  const Case cases[] = {
      {{20, 20}, {32, 32}},                           // below and right of the pointer
      {{280, 20}, {188, 32}},                         // flipped to the left near the right edge
      {{20, 140}, {32, 88}},                          // flipped above near the bottom
      {{150, 140}, {162, 88}}, {{-50, 75}, {0, 87}},  // held inside
  };
  for (const auto& c : cases)
    EXPECT_EQ(placeTooltip(c.anchor, tip, bounds), c.expected) << c.anchor.x;
  EXPECT_EQ(placeTooltip({100, 10}, {400, 40}, bounds), (Point{0, 22}));  // wider than the chart
}

}  // namespace
}  // namespace kelvra::chart
