#include "ui/chart_geometry/axis_scale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvra::chart {
namespace {

using ::testing::DoubleNear;
using ::testing::Pointwise;

MATCHER(NearlyEqual, "") {
  return std::abs(std::get<0>(arg) - std::get<1>(arg)) < 1e-9;
}

TEST(AxisScaleTest, NiceScaleRoundsTheMaximumUpWithThreeToSixTicks) {
  struct Case {
    double dataMax;
    double minimumStep;
    double max;
    std::vector<double> ticks;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {7, 0, 8, {0, 2, 4, 6, 8}},
      {11, 0, 15, {0, 5, 10, 15}},  // a step of 2 would need seven ticks
      {0.3, 0, 0.3, {0, 0.1, 0.2, 0.3}},
      {86400, 0, 100000, {0, 20000, 40000, 60000, 80000, 100000}},
      {0, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},  // an all-zero series still has an axis
      {nan, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {-4, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {3, 1, 3, {0, 1, 2, 3}},  // counts step in whole numbers
      {1, 1, 1, {0, 1}},
  };
  for (const auto& c : cases) {
    const AxisScale scale = niceScale(c.dataMax, c.minimumStep);
    EXPECT_THAT(scale.max, DoubleNear(c.max, 1e-9)) << c.dataMax;
    EXPECT_THAT(scale.ticks, Pointwise(NearlyEqual(), c.ticks)) << c.dataMax;
  }
}

TEST(AxisScaleTest, FixedScaleKeepsItsMaximumAndTicksInside) {
  struct Case {
    double max;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {11.5, {0, 2, 4, 6, 8, 10}},  // ten hours with headroom
      {1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {2.3, {0, 0.5, 1, 1.5, 2}},
      {0, {0, 0.2, 0.4, 0.6, 0.8, 1}},
  };
  for (const auto& c : cases) {
    const AxisScale scale = fixedScale(c.max);
    EXPECT_DOUBLE_EQ(scale.max, c.max > 0 ? c.max : 1) << c.max;
    EXPECT_THAT(scale.ticks, Pointwise(NearlyEqual(), c.ticks)) << c.max;
    EXPECT_GE(scale.ticks.size(), 3u);
    EXPECT_LE(scale.ticks.size(), 6u);
  }
}

TEST(AxisScaleTest, MaximumWithHeadroomHasAFloor) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> values;
    double expected;
  };
  const Case cases[] = {
      {{1.0 / 3.0, 0.1}, 1},  // twenty minutes: the scale still runs to one hour
      {{2, 10, 4}, 11.5},    {{}, 1}, {{0, 0}, 1}, {{nan, 4}, 4.6},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(maxWithHeadroom(c.values, 1.15, 1), c.expected);
}

TEST(AxisScaleTest, PositionsOnTheAxis) {
  EXPECT_DOUBLE_EQ(scalePosition(5, 0, 10, 200), 100);
  EXPECT_DOUBLE_EQ(scalePosition(-0.5, -0.5, 23.5, 240), 0);
  EXPECT_DOUBLE_EQ(scalePosition(3, 3, 3, 200), 100);  // one point: the middle
}

}  // namespace
}  // namespace kelvra::chart
