#include "ui/kit/layout/flow_arrangement.h"

#include <gtest/gtest.h>

namespace kelvra::kit {
namespace {

std::vector<QPointF> points(std::initializer_list<std::pair<double, double>> list) {
  std::vector<QPointF> result;
  for (const auto& [x, y] : list) result.emplace_back(x, y);
  return result;
}

TEST(FlowArrangementTest, EmptyAndUnboundedLayouts) {
  const auto empty = arrangeFlow({}, 8, 100.0);
  EXPECT_TRUE(empty.positions.empty());
  EXPECT_EQ(empty.size, QSizeF(0, 0));

  const auto oneLine = arrangeFlow({{30, 10}, {40, 20}, {50, 5}}, 8, std::nullopt);
  EXPECT_EQ(oneLine.positions, points({{0, 0}, {38, 0}, {86, 0}}));
  EXPECT_EQ(oneLine.size, QSizeF(136, 20));
}

TEST(FlowArrangementTest, WrapsWhenTheNextChildWouldPassTheLimit) {
  // 50 + 8 + 42 ends exactly at the limit and stays; 43 wraps.
  EXPECT_EQ(arrangeFlow({{50, 10}, {42, 10}}, 8, 100.0).positions, points({{0, 0}, {58, 0}}));
  const auto wrapped = arrangeFlow({{50, 10}, {43, 12}}, 8, 100.0);
  EXPECT_EQ(wrapped.positions, points({{0, 0}, {0, 18}}));
  EXPECT_EQ(wrapped.size, QSizeF(50, 30));

  // Lines share a top edge; the next line starts below the tallest child.
  const auto lines = arrangeFlow({{40, 10}, {40, 30}, {40, 5}}, 4, 90.0);
  EXPECT_EQ(lines.positions, points({{0, 0}, {44, 0}, {0, 34}}));
  EXPECT_EQ(lines.size, QSizeF(84, 39));
}

TEST(FlowArrangementTest, ZeroWidthAndOversizedChildrenSitAloneAtTheLeadingEdge) {
  const auto zero = arrangeFlow({{10, 10}, {20, 10}, {30, 10}}, 2, 0.0);
  EXPECT_EQ(zero.positions, points({{0, 0}, {0, 12}, {0, 24}}));
  EXPECT_EQ(zero.size, QSizeF(30, 34));

  const auto wide = arrangeFlow({{20, 10}, {150, 10}, {20, 10}}, 5, 100.0);
  EXPECT_EQ(wide.positions, points({{0, 0}, {0, 15}, {0, 30}}));
  EXPECT_EQ(wide.size.width(), 150);
}

}  // namespace
}  // namespace kelvra::kit
