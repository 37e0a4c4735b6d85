#include "dashboards/ui/dashboard_figures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "categories/category_grouping.h"
#include "dashboards/ui/dashboard_arrangements.h"

namespace kelvra {
namespace {

using ::testing::ElementsAre;

TEST(DashboardFiguresTest, PeriodDeltaBadge) {
  struct Case {
    std::optional<PeriodDelta> delta;
    bool visible;
    bool rising;
    std::string text;
  };
  const auto delta = [](double previous, double change) {
    PeriodDelta d;
    d.previousTotalSeconds = previous;
    d.percentChange = change;
    return d;
  };
  const std::vector<Case> cases = {
      {delta(3600, -7.6), true, false, "8%"},
      {delta(3600, 0), true, false, "0%"},
      {delta(3600, 12.4), true, true, "12%"},
      {delta(0, 50), false, false, ""},  // the first day of use
      {std::nullopt, false, false, ""},
  };
  for (const Case& c : cases) {
    const PeriodDeltaBadge badge = periodDeltaBadge(c.delta);
    EXPECT_EQ(badge.visible, c.visible);
    EXPECT_EQ(badge.rising, c.rising);
    EXPECT_EQ(badge.text, c.text);
  }
}

TEST(DashboardFiguresTest, ScalesKeepHeadroomAndNeverCollapse) {
  EXPECT_DOUBLE_EQ(trendYAxisMax({20.0 / 60}), 1);
  EXPECT_DOUBLE_EQ(trendYAxisMax({2, 10, 4}), 11.5);
  EXPECT_DOUBLE_EQ(trendYAxisMax({}), 1);
  EXPECT_DOUBLE_EQ(trendYAxisMax({0, 0}), 1);
  EXPECT_DOUBLE_EQ(visitsAxisMax({3, 10}), 11.5);
  EXPECT_DOUBLE_EQ(visitsAxisMax({}), 1);
}

TEST(DashboardFiguresTest, DonutSlicesTakeOnlyDrawableValues) {
  const auto slices = [](std::vector<NamedSeconds> items, double other = 0) {
    return donutSlices(Distribution{std::move(items), other});
  };
  // 3, 0, 1: the empty slice is skipped.
  auto three = slices({{"a", 3}, {"b", 0}, {"c", 1}});
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(three[0].id, "a");
  EXPECT_EQ(three[1].id, "c");
  EXPECT_EQ(slices({{"only", 60}}).size(), 1u);
  EXPECT_TRUE(slices({{"a", 0},
                      {"b", -5},
                      {"c", std::nan("")},
                      {"d", std::numeric_limits<double>::infinity()}})
                  .empty());
  // An app stored as "Other" takes the remainder's colour; the remainder has its own id.
  auto other = slices({{"Other", 10}}, 30);
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[0].colorName, "Other");
  EXPECT_EQ(other[1].id, "__other");
  EXPECT_EQ(other[1].colorName, "Other");
}

TEST(DashboardFiguresTest, DistributionShowsSixAndSumsTheLoadedRest) {
  std::vector<NamedSeconds> ranked;
  for (int i = 0; i < 9; ++i) ranked.push_back({"app" + std::to_string(i), 100.0 - i});
  const Distribution nine = splitDistribution(ranked, 6);
  EXPECT_EQ(nine.items.size(), 6u);
  EXPECT_DOUBLE_EQ(nine.otherSeconds, 94 + 93 + 92);
  ranked.resize(6);
  EXPECT_DOUBLE_EQ(splitDistribution(ranked, 6).otherSeconds, 0);
  EXPECT_EQ(donutSlices(splitDistribution(ranked, 6)).size(), 6u);
}

TEST(DashboardFiguresTest, HeatmapReadOuts) {
  EXPECT_EQ(heatmapCellTooltip(1, 9, 3900), "Mon 9a: 1h 5m");
  EXPECT_EQ(heatmapCellTooltip(2, 12, 45 * 60), "Tue 12p: 45m");
  EXPECT_EQ(heatmapCellTooltip(0, 0, std::nullopt), "No data");
  // A recorded zero is data; a missing cell is not. The first of two cells wins.
  const HeatmapGrid grid = heatmapGrid({{1, 9, 3900}, {1, 9, 60}, {6, 23, 0}, {7, 0, 99}});
  ASSERT_EQ(grid.seconds.size(), 168u);
  EXPECT_EQ(grid.seconds[24 + 9], 3900);
  EXPECT_EQ(grid.tooltips[24 + 9], "Mon 9a: 1h 5m");
  EXPECT_EQ(grid.tooltips[6 * 24 + 23], "Sat 11p: 0m");
  EXPECT_EQ(grid.tooltips[0], "No data");
  EXPECT_EQ(weekdayShortLabel(7), "");
}

TEST(DashboardFiguresTest, SharesRanksAndCounts) {
  EXPECT_EQ(formatSharePercent(sharePercent(1800, 7200)), "25.0%");
  EXPECT_EQ(formatSharePercent(sharePercent(90, 120)), "75.0%");
  EXPECT_EQ(formatSharePercent(sharePercent(30, 120)), "25.0%");
  EXPECT_EQ(formatSharePercent(sharePercent(0, 0)), "0.0%");
  EXPECT_EQ(formatSharePercent(sharePercent(600, 0)), "0.0%");
  EXPECT_EQ(formatSharePercent(sharePercent(600, -1)), "0.0%");
  EXPECT_EQ(formatSharePercent(12.5), "12.5%");
  EXPECT_DOUBLE_EQ(shareBarFraction(150), 1);
  EXPECT_DOUBLE_EQ(shareBarFraction(-3), 0);
  EXPECT_DOUBLE_EQ(shareBarFraction(25), 0.25);
  EXPECT_EQ(rankLabel(0), "01");
  EXPECT_EQ(rankLabel(9), "10");
  EXPECT_EQ(countLabel(1, "apps"), "1 apps");
  EXPECT_EQ(countLabel(1, "categories"), "1 categories");
  EXPECT_EQ(countLabel(0, "apps"), "0 apps");
}

TEST(DashboardFiguresTest, LoadMoreLabels) {
  EXPECT_EQ(loadMoreLabel(200, 200, 200), std::nullopt);
  EXPECT_EQ(loadMoreLabel(0, 0, 200), std::nullopt);
  EXPECT_EQ(loadMoreLabel(200, 237, 200), "Load 37 more of 37 remaining sessions");
  EXPECT_EQ(loadMoreLabel(200, 523, 200), "Load 200 more of 323 remaining sessions");
  EXPECT_EQ(loadMoreLabel(400, 523, 200), "Load 123 more of 123 remaining sessions");
}

TEST(DashboardFiguresTest, ContextSwitchPeakIsTheFirstOfEqualCounts) {
  std::vector<ContextSwitchPoint> points(3);
  points[0].hour = 8;
  points[0].switchCount = 5;
  points[1].hour = 13;
  points[1].switchCount = 9;
  points[2].hour = 15;
  points[2].switchCount = 9;
  const ContextSwitchSummary summary = summarizeContextSwitches(points);
  EXPECT_EQ(summary.totalSwitches, 23);
  ASSERT_TRUE(summary.peak);
  EXPECT_EQ(summary.peak->hour, 13);
  EXPECT_FALSE(summarizeContextSwitches({}).peak);
}

TEST(DashboardFiguresTest, AnalyticsKeyFollowsEveryFilterField) {
  FilterSnapshot filters;
  filters.startDate = dateFromSeconds(1'700'000'000);
  filters.endDate = dateFromSeconds(1'700'086'399.5);
  filters.granularity = TimeGranularity::week;
  EXPECT_EQ(detailsAnalyticsKey(filters), "1700000000.0|1700086399.5|week||||||-1.0|-1.0");

  filters.selectedApps = {"org.b", "org.a"};
  filters.weekdayFilter = {6, 1};
  filters.minDurationSeconds = 90;
  EXPECT_EQ(detailsAnalyticsKey(filters),
            "1700000000.0|1700086399.5|week|org.a,org.b||||1,6|90.0|-1.0");

  // The same number of cells or ranges, but other ones: another key.
  FilterSnapshot a = filters;
  FilterSnapshot b = filters;
  a.selectedHeatmapCells = {{1, 9}};
  b.selectedHeatmapCells = {{2, 9}};
  EXPECT_NE(detailsAnalyticsKey(a), detailsAnalyticsKey(b));
  a.timeOfDayRanges = {TimeOfDayRange{"x", 9, 17}};
  b = a;
  b.timeOfDayRanges = {TimeOfDayRange{"y", 22, 6}};
  EXPECT_NE(detailsAnalyticsKey(a), detailsAnalyticsKey(b));
  // Ids of ranges do not matter, nor their order.
  b.timeOfDayRanges = {TimeOfDayRange{"z", 9, 17}};
  EXPECT_EQ(detailsAnalyticsKey(a), detailsAnalyticsKey(b));
}

TEST(CategoryGroupingTest, SortsAppsStablyAndSumsInInputOrder) {
  const std::map<std::string, std::vector<AppUsageSummary>> byCategory = {
      {"Development", {{"first", 120, 1}, {"big", 300, 2}, {"second", 120, 3}}},
      {"Empty", {}},
  };
  const auto groups = groupAppsByCategory(byCategory);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].category, "Development");
  EXPECT_DOUBLE_EQ(groups[0].totalSeconds, 540);
  std::vector<std::string> order;
  for (const auto& app : groups[0].apps) order.push_back(app.appName);
  EXPECT_THAT(order, ElementsAre("big", "first", "second"));
  EXPECT_DOUBLE_EQ(groups[1].totalSeconds, 0);
  EXPECT_TRUE(groupAppsByCategory({}).empty());
}

TEST(ArrangementsTest, FirstThatFits) {
  // The default window gives the overview about 1060 px: two columns.
  EXPECT_EQ(arrangement::overviewChartGrid(1063), 0);
  // Between the two-column and the single-column widths: the mixed layout.
  EXPECT_EQ(arrangement::overviewChartGrid(820), 1);
  // The narrowest window: one column.
  EXPECT_EQ(arrangement::overviewChartGrid(663), 2);
  EXPECT_EQ(arrangement::overviewChartGrid(100), 2);
  EXPECT_EQ(arrangement::reviewPanels(1063), 0);
  EXPECT_EQ(arrangement::reviewPanels(840), 1);
  EXPECT_EQ(arrangement::reviewPanels(663), 2);

  EXPECT_TRUE(arrangement::donutBesideLegend(314, 118));
  EXPECT_FALSE(arrangement::donutBesideLegend(272, 118));
  EXPECT_TRUE(arrangement::headerSideBySide(1000, 200, 600));  // 250 + 16 + 600
  EXPECT_FALSE(arrangement::headerSideBySide(800, 200, 600));
  EXPECT_TRUE(arrangement::webSummaryInColumns(1015));
  EXPECT_FALSE(arrangement::webSummaryInColumns(615));
  EXPECT_EQ(arrangement::firstThatFits(10, {30, 20}), 1);
}

}  // namespace
}  // namespace kelvra
