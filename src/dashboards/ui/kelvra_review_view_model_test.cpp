#include "dashboards/ui/kelvra_review_view_model.h"

#include <gtest/gtest.h>

#include "ui/chart_geometry/heatmap_layout.h"
#include "ui/screen/testing/dashboard_test_world.h"

namespace kelvra {
namespace {

using testing::DashboardTestWorld;
using testing::startViewModel;
using testing::waitUntil;

ReviewScreenData review(int apps, std::vector<HeatmapCell> cells = {}) {
  ReviewScreenData data;
  for (int i = 0; i < apps; ++i)
    data.topApps.push_back({"org.example.App" + std::to_string(i), 600.0 * (apps - i), 2});
  data.topCategories = {{"Uncategorized", 1800}};
  data.trendPoints = {{"", dateFromSeconds(1'773'014'400), 3600}};
  data.heatmapCells = std::move(cells);
  data.periodSummary.totalSeconds = 7200;
  return data;
}

class ReviewViewModelTest : public ::testing::Test {
 protected:
  DashboardTestWorld world;
};

TEST_F(ReviewViewModelTest, NewestLoadWinsAndTheHeaderKeepsItsTotalThroughAFailure) {
  auto vm = startViewModel<KelvraReviewViewModel>(world);
  auto first = world.data->calls.next("fetchReviewData");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->limit, 30);
  EXPECT_EQ(first->app, "20/5");
  EXPECT_EQ(first->scope->description(), "screen:review");
  EXPECT_TRUE(vm->showsProgress());
  EXPECT_EQ(vm->periodTotalText(), QString());
  world.filter.setGranularity(QStringLiteral("week"));
  first->answer(review(1));
  auto second = world.data->calls.next("fetchReviewData");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filters.granularity, TimeGranularity::week);
  second->answer(review(8));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->periodTotalText(), QStringLiteral("2h 0m"));
  EXPECT_EQ(vm->breakdownCountText(), QStringLiteral("8 apps"));

  world.filter.incrementRefreshToken();
  auto third = world.data->calls.next("fetchReviewData");
  EXPECT_TRUE(vm->isReloading());
  EXPECT_EQ(vm->topItemHours().size(), 6);  // still on screen
  third->fail(std::runtime_error("no"));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() != nullptr; }));
  EXPECT_EQ(vm->periodTotalText(), QStringLiteral("2h 0m"));
}

TEST_F(ReviewViewModelTest, GroupingRedrawsWithoutAQuery) {
  auto vm = startViewModel<KelvraReviewViewModel>(world);
  world.data->calls.next("fetchReviewData")->answer(review(9));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->distributionSubtitle(), QStringLiteral("Share by apps"));
  EXPECT_EQ(vm->topItemsTitle(), QStringLiteral("03 / Top Apps"));
  // Six apps and Other: the loaded entries from the seventh on.
  const QVariantList slices = vm->distributionSlices();
  ASSERT_EQ(slices.size(), 7);
  EXPECT_DOUBLE_EQ(slices.last().toMap().value(QStringLiteral("value")).toDouble(),
                   600.0 * (3 + 2 + 1));
  EXPECT_EQ(vm->topItemNames().first(), QStringLiteral("App0"));
  EXPECT_EQ(vm->topItemColorNames().first(), QStringLiteral("org.example.App0"));

  vm->setGroupBy(QStringLiteral("category"));
  EXPECT_EQ(vm->distributionSubtitle(), QStringLiteral("Share by categories"));
  EXPECT_EQ(vm->topItemsTitle(), QStringLiteral("03 / Top Categories"));
  EXPECT_EQ(vm->breakdownCountText(), QStringLiteral("1 categories"));
  EXPECT_EQ(vm->distributionSlices().size(), 1);  // six or fewer: no Other
  EXPECT_EQ(vm->topItemNames(), QStringList{QStringLiteral("Uncategorized")});
  EXPECT_EQ(vm->breakdownRows()->rows().first().shareText, QStringLiteral("100.0%"));
  EXPECT_EQ(world.data->calls.count("fetchReviewData"), 1);
}

TEST_F(ReviewViewModelTest, HeatmapIntensitiesNeverDivideByZero) {
  auto vm = startViewModel<KelvraReviewViewModel>(world);
  world.data->calls.next("fetchReviewData")->answer(review(1, {{2, 12, 0}, {4, 3, 0}}));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  // The grid scales against its busiest cell (the view passes no maximum).
  const auto values = vm->heatmapSeconds();
  auto intensities = chart::heatmapIntensities(std::vector<double>(values.begin(), values.end()));
  EXPECT_TRUE(std::all_of(intensities.begin(), intensities.end(), [](double v) { return v == 0; }));
  EXPECT_EQ(vm->heatmapTooltips().at(2 * 24 + 12), QStringLiteral("Tue 12p: 0m"));

  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchReviewData")->answer(review(1, {{2, 12, 45 * 60}}));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  const auto single = vm->heatmapSeconds();
  intensities = chart::heatmapIntensities(std::vector<double>(single.begin(), single.end()));
  EXPECT_DOUBLE_EQ(intensities[2 * 24 + 12], 1);
  EXPECT_EQ(vm->heatmapTooltips().at(2 * 24 + 12), QStringLiteral("Tue 12p: 45m"));
  EXPECT_EQ(vm->heatmapTooltips().at(0), QStringLiteral("No data"));
}

}  // namespace
}  // namespace kelvra
