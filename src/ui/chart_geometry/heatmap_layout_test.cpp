#include "ui/chart_geometry/heatmap_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ui/chart_geometry/geometry_test_support.h"

namespace kelvra::chart {
namespace {

TEST(HeatmapLayoutTest, IntensitiesAgainstTheScale) {
  struct Case {
    const char* name;
    std::vector<double> values;
    std::optional<double> scaleMax;
    double floor;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"busiest cell is 1", {0, 30, 60}, std::nullopt, 0, {0, 0.5, 1}},
      {"a single recorded cell is full", {0, 0, 5}, std::nullopt, 0, {0, 0, 1}},
      {"all zero gives zero", {0, 0, 0}, std::nullopt, 0, {0, 0, 0}},
      {"empty", {}, std::nullopt, 0, {}},
      {"given maximum", {10, 40}, 80.0, 1, {0.125, 0.5}},
      {"given maximum below the floor", {0.5, 0}, 0.0, 1, {0.5, 0}},
      {"given maximum that is not a number", {2}, std::nan(""), 0, {0}},
      {"negative and missing", {-5, std::nan(""), 10}, std::nullopt, 0, {0, 0, 1}},
      {"beyond the given maximum", {20}, 10.0, 0, {1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(heatmapIntensities(c.values, c.scaleMax, c.floor), c.expected) << c.name;
  }
}

TEST(HeatmapLayoutTest, DenseGridKeepsTheFirstEntryOfACell) {
  const DenseGrid grid = denseGrid(2, 3, {{1, 2, 7}, {0, 0, 1}, {1, 2, 9}, {2, 0, 5}, {0, -1, 5}});
  EXPECT_EQ(grid.values, (std::vector<double>{1, 0, 0, 0, 0, 7}));
  EXPECT_EQ(grid.present, (std::vector<bool>{true, false, false, false, false, true}));
  EXPECT_TRUE(denseGrid(0, 24, {{0, 0, 1}}).values.empty());
}

TEST(HeatmapLayoutTest, SquareCellsFitTheWidthOrTheHeight) {
  // 24 columns, 2 apart, in 286 px: 10 px cells, 7 rows are 82 px high.
  const GridLayout byWidth = layoutGrid(7, 24, {286, 0}, 2);
  EXPECT_DOUBLE_EQ(byWidth.cellSize, 10);
  EXPECT_EQ(byWidth.bounds, (Rect{0, 0, 286, 82}));
  EXPECT_EQ(byWidth.cell(1, 2), (Rect{24, 12, 10, 10}));
  // A wide card with a fixed body height: the height limits, the grid centres.
  const GridLayout byHeight = layoutGrid(7, 24, {600, 82}, 2);
  EXPECT_DOUBLE_EQ(byHeight.cellSize, 10);
  EXPECT_DOUBLE_EQ(byHeight.bounds.x, (600 - 286) / 2.0);
  EXPECT_EQ(layoutGrid(0, 24, {100, 0}, 2).cellSize, 0);
}

TEST(HeatmapLayoutTest, PointerFindsTheCellAcrossTheSpacing) {
  const GridLayout grid = layoutGrid(7, 24, {286, 0}, 2);
  struct Case {
    Point pointer;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {{0, 0}, 0u},
      {{10.5, 5}, 0u},              // in the gap, nearer to the first cell
      {{11.5, 5}, 1u},              // in the gap, nearer to the second
      {{285, 81}, 6u * 24 + 23},    // Saturday 11 PM
      {{24 + 5, 12 + 5}, 24u + 2},  // Monday 2 AM
      {{287, 5}, std::nullopt},
      {{5, -1}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gridCellAt(grid, c.pointer), c.expected) << c.pointer.x << "," << c.pointer.y;
  }
}

}  // namespace
}  // namespace kelvra::chart
