#include "dashboards/ui/kelvra_overview_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include "store/screen_time_data_error.h"
#include "ui/screen/testing/dashboard_test_world.h"
#include "web_history/browsing_history_error.h"

namespace kelvra {
namespace {

using testing::DashboardTestWorld;
using testing::startViewModel;
using testing::waitUntil;

DashboardCompositeData composite(double totalSeconds, std::vector<AppUsageSummary> apps = {}) {
  DashboardCompositeData data;
  data.summary.totalSeconds = totalSeconds;
  data.periodSummary.totalSeconds = totalSeconds;
  data.periodSummary.peakHour = 14;
  data.periodSummary.peakHourSeconds = 1800;
  if (!apps.empty()) {
    data.periodSummary.topAppName = apps.front().appName;
    data.periodSummary.topAppSeconds = apps.front().totalSeconds;
  }
  data.topApps = std::move(apps);
  return data;
}

web_history::BrowsingHistoryComposite history(int domains) {
  web_history::BrowsingHistoryComposite composite;
  for (int i = 0; i < domains; ++i) {
    web_history::DomainSummary domain;
    domain.domain = "site" + std::to_string(i) + ".example";
    domain.visitCount = 10;
    composite.topDomains.push_back(domain);
  }
  composite.hourlyCounts = {{9, 4}, {10, 0}, {14, 6}};
  return composite;
}

class OverviewViewModelTest : public ::testing::Test {
 protected:
  DashboardTestWorld world;
};

TEST_F(OverviewViewModelTest, TheNewestLoadWinsAndTheSkeletonShowsOnlyBeforeTheFirstResult) {
  auto vm = startViewModel<KelvraOverviewViewModel>(world);
  vm->setWebHistoryDelay(std::chrono::milliseconds(0));
  auto first = world.data->calls.next("fetchDashboardComposite");
  ASSERT_TRUE(first);
  EXPECT_TRUE(vm->showsSkeleton());
  EXPECT_NE(first->thread, std::this_thread::get_id());
  ASSERT_TRUE(first->scope);
  EXPECT_EQ(first->scope->description(), "screen:overview");
  EXPECT_EQ(first->limit, 30);

  // The period moves while the first load runs: its late answer is dropped.
  world.filter.shiftDays(-1);
  first->answer(composite(3600));
  auto second = world.data->calls.next("fetchDashboardComposite");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filters.startDate, world.filter.start());
  EXPECT_TRUE(vm->showsSkeleton());
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("0m"));
  second->answer(composite(7500, {{"org.gnome.Terminal", 7500, 3}}));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_FALSE(vm->showsSkeleton());
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("2h 5m"));
  EXPECT_EQ(vm->periodTotalText(), QStringLiteral("2h 5m"));
  EXPECT_EQ(vm->peakHourText(), QStringLiteral("2 PM"));
  EXPECT_EQ(vm->topAppText(), QStringLiteral("Terminal"));

  // A refresh keeps the content on screen, no skeleton.
  world.filter.incrementRefreshToken();
  auto third = world.data->calls.next("fetchDashboardComposite");
  ASSERT_TRUE(third);
  EXPECT_TRUE(vm->isLoading());
  EXPECT_FALSE(vm->showsSkeleton());
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("2h 5m"));
  // Neither an unchanged key nor another filter field reloads.
  world.filter.setSelectedApps({"org.gnome.Terminal"});
  third->answer(composite(60));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(world.data->calls.count("fetchDashboardComposite"), 3);
}

TEST_F(OverviewViewModelTest, FailureAfterSuccessClearsEverythingAndNamesTheUnreadableFile) {
  auto vm = startViewModel<KelvraOverviewViewModel>(world);
  vm->setWebHistoryDelay(std::chrono::milliseconds(0));
  world.data->calls.next("fetchDashboardComposite")
      ->answer(composite(3600, {{"org.gnome.Terminal", 3600, 2}}));
  world.browsing->calls.next("fetchCompositeHistory")->answer(history(3));
  ASSERT_TRUE(waitUntil([&] { return vm->webBody() == QStringLiteral("content"); }));
  vm->toggleDetailTable();

  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchDashboardComposite")
      ->fail(ScreenTimeDataError::permissionDenied("/home/ann/.local/share/kelvra/screentime.db"));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() != nullptr; }));
  EXPECT_TRUE(vm->loadError()->isPermissionDenied());
  EXPECT_EQ(vm->loadError()->path(), QStringLiteral("/home/ann/.local/share/kelvra/screentime.db"));
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("0m"));
  EXPECT_EQ(vm->topAppText(), QStringLiteral("None"));
  EXPECT_FALSE(vm->deltaVisible());
  EXPECT_EQ(vm->breakdownRows()->count(), 0);
  EXPECT_TRUE(vm->webDomains().isEmpty());
  EXPECT_FALSE(vm->isWebHistoryLoading());
  EXPECT_TRUE(vm->isDetailTableExpanded());  // a reload leaves the table open
  EXPECT_EQ(world.browsing->calls.count("fetchCompositeHistory"), 1);

  // Any other failure shows its text; the next success brings the data back.
  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchDashboardComposite")->fail(std::runtime_error("disk on fire"));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() && !vm->loadError()->isPermissionDenied(); }));
  EXPECT_EQ(vm->loadError()->message(), QStringLiteral("disk on fire"));
  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchDashboardComposite")->answer(composite(600));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() == nullptr; }));
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("10m"));
}

TEST_F(OverviewViewModelTest, WebSummaryWaitsForTheDashboardAndDropsWhatANewerLoadReplaced) {
  auto vm = startViewModel<KelvraOverviewViewModel>(world);
  vm->setWebHistoryDelay(std::chrono::milliseconds(150));
  auto dashboard = world.data->calls.next("fetchDashboardComposite");
  EXPECT_TRUE(vm->isWebHistoryLoading());
  EXPECT_EQ(vm->webBody(), QStringLiteral("skeleton"));
  waitUntil([] { return false; }, 200);
  EXPECT_EQ(world.browsing->calls.count("fetchCompositeHistory"), 0);

  // The period changes during the wait after the dashboard: no call at all.
  dashboard->answer(composite(60));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  world.filter.shiftDays(-1);
  dashboard = world.data->calls.next("fetchDashboardComposite");
  waitUntil([] { return false; }, 300);
  EXPECT_EQ(world.browsing->calls.count("fetchCompositeHistory"), 0);

  // The newer dashboard ends; its web read asks for its own period, top 8, no visits.
  dashboard->answer(composite(60));
  auto web = world.browsing->calls.next("fetchCompositeHistory");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->filters.startDate, world.filter.start());
  EXPECT_EQ(web->limit, 8);
  EXPECT_EQ(web->app, "0");
  ASSERT_TRUE(web->scope);
  EXPECT_EQ(web->scope->description(), "screen:overview");

  // A refresh overtakes the web read: its answer is dropped.
  world.filter.incrementRefreshToken();
  web->answer(history(2));
  world.data->calls.next("fetchDashboardComposite")->answer(composite(60));
  auto newest = world.browsing->calls.next("fetchCompositeHistory");
  ASSERT_TRUE(newest);
  EXPECT_TRUE(vm->webDomains().isEmpty());
  EXPECT_EQ(vm->webBadgeText(), QStringLiteral("Loading\u2026"));

  // 8 domains: all counted, 5 listed; hours without visits have no bar.
  newest->answer(history(8));
  ASSERT_TRUE(waitUntil([&] { return !vm->isWebHistoryLoading(); }));
  EXPECT_EQ(vm->webTotalVisitsText(), QStringLiteral("80"));
  EXPECT_EQ(vm->webBadgeText(), QStringLiteral("80 visits"));
  EXPECT_EQ(vm->webDomains().size(), 5);
  EXPECT_EQ(vm->webTopDomain(), QStringLiteral("site0.example"));
  const QList<kit::ChartBar> hours = vm->webHourBars();
  ASSERT_EQ(hours.size(), 2);
  EXPECT_EQ(hours[0].position, 9);
  EXPECT_EQ(hours[1].position, 14);
  EXPECT_EQ(hours[1].value, 6);
  EXPECT_EQ(hours[1].tooltipTitle, QStringLiteral("2 PM"));
  EXPECT_EQ(hours[1].tooltipValue, QStringLiteral("6 visits"));
  EXPECT_DOUBLE_EQ(vm->webHourValueMax(), 6 * 1.15);

  // A reload keeps the domains while the badge says it is loading.
  world.filter.incrementRefreshToken();
  EXPECT_EQ(vm->webBody(), QStringLiteral("content"));
  EXPECT_EQ(vm->webBadgeText(), QStringLiteral("Loading\u2026"));
  world.data->calls.next("fetchDashboardComposite")->answer(composite(60));
  world.browsing->calls.next("fetchCompositeHistory")
      ->fail(web_history::BrowsingHistoryError::databaseNotFound("Firefox"));
  ASSERT_TRUE(waitUntil([&] { return !vm->isWebHistoryLoading(); }));
  EXPECT_EQ(vm->webBody(), QStringLiteral("error"));
  EXPECT_EQ(vm->webErrorText(),
            QString::fromStdString(
                web_history::BrowsingHistoryError::databaseNotFound("Firefox").description()));
  EXPECT_EQ(vm->webTotalVisitsText(), QStringLiteral("0"));
}

TEST_F(OverviewViewModelTest, ChartsAndNamesFollowTheLoadAndTheDisplayMode) {
  auto vm = startViewModel<KelvraOverviewViewModel>(world);
  vm->setWebHistoryDelay(std::chrono::hours(1));
  std::vector<AppUsageSummary> apps;
  for (int i = 0; i < 8; ++i)
    apps.push_back({"org.example.App" + std::to_string(i), 3600.0 - i * 300, i + 1});
  DashboardCompositeData data = composite(40000, apps);
  data.periodDelta = PeriodDelta{};
  data.periodDelta->previousTotalSeconds = 30000;
  data.periodDelta->percentChange = -7.6;
  data.longestSession = LongestSession{"org.example.App0", 3900, {}};
  data.heatmapCells = {{1, 9, 3900}};
  data.heatmapMax = 0.5;
  // The service names apps in its sentences as installed ("App 0 Editor");
  // the ticker names them as the cards do.
  Insight longest;
  longest.text = "Longest session: 1h 5m in ";
  longest.appendApp("org.example.App0", "App 0 Editor");
  longest.text += ", then ";
  longest.appendApp("org.example.App1", "App 1 Viewer");
  data.insights = {longest};
  world.data->calls.next("fetchDashboardComposite")->answer(data);
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));

  EXPECT_TRUE(vm->deltaVisible());
  EXPECT_FALSE(vm->deltaRising());
  EXPECT_EQ(vm->deltaText(), QStringLiteral("8%"));
  // Shown names, keyed by them (equal names light up together), coloured by
  // the stored name.
  const QList<kit::ChartBar> top = vm->topAppBars();
  QStringList names;
  for (const kit::ChartBar& bar : top) names.append(bar.name);
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("App0"), QStringLiteral("App1"), QStringLiteral("App2"),
                         QStringLiteral("App3"), QStringLiteral("App4")}));
  EXPECT_EQ(top.first().key, QStringLiteral("App0"));
  EXPECT_EQ(top.first().colorName, QStringLiteral("org.example.App0"));
  EXPECT_EQ(top.first().valueLabel, QStringLiteral("1h 0m"));
  // Six apps and the rest of the loaded ones as Other.
  const QList<kit::ChartBar> slices = vm->distributionSlices();
  ASSERT_EQ(slices.size(), 7);
  EXPECT_EQ(slices.first().name, QStringLiteral("App0"));
  EXPECT_EQ(slices.last().key, QStringLiteral("__other"));
  EXPECT_EQ(slices.last().colorName, QStringLiteral("Other"));
  EXPECT_DOUBLE_EQ(slices.last().value, 3600 - 1800 + 3600 - 2100);
  EXPECT_EQ(vm->heatmapCells().at(24 + 9).tooltipTitle, QStringLiteral("Mon 9a: 1h 5m"));
  EXPECT_DOUBLE_EQ(vm->heatmapScaleMax(), 1);
  EXPECT_EQ(vm->breakdownSubtitle(), QStringLiteral("Longest session: App0 \u00B7 1h 5m"));
  EXPECT_EQ(vm->breakdownCountText(), QStringLiteral("8 apps"));
  EXPECT_EQ(vm->trendTitle(), QStringLiteral("Hourly Trend"));
  const auto tickerText = [&] {
    return vm->insights().value(0).toMap().value(QStringLiteral("text")).toString();
  };
  EXPECT_EQ(tickerText(), QStringLiteral("Longest session: 1h 5m in App0, then App1"));

  // Full names without a reload, the ticker's too.
  QSignalSpy renamed(vm.get(), &DashboardViewModel::displayNamesChanged);
  QSignalSpy ticker(vm.get(), &KelvraOverviewViewModel::insightsChanged);
  world.icons.setNameDisplayMode(QStringLiteral("full"));
  EXPECT_GE(renamed.count(), 1);
  EXPECT_EQ(vm->topAppBars().first().name, QStringLiteral("org.example.App0"));
  EXPECT_EQ(vm->distributionSlices().first().tooltipTitle, QStringLiteral("org.example.App0"));
  EXPECT_EQ(tickerText(),
            QStringLiteral("Longest session: 1h 5m in org.example.App0, then org.example.App1"));
  EXPECT_EQ(ticker.count(), 1);
  // Names that read the same again leave the ticker as it is.
  Q_EMIT vm->displayNamesChanged();
  EXPECT_EQ(ticker.count(), 1);
  EXPECT_EQ(world.data->calls.count("fetchDashboardComposite"), 1);
}

TEST_F(OverviewViewModelTest, AViewModelDestroyedWhileItsLoadBlocksIsNeverReached) {
  auto vm = startViewModel<KelvraOverviewViewModel>(world);
  auto call = world.data->calls.next("fetchDashboardComposite");
  ASSERT_TRUE(call);
  vm.reset();
  call->answer(composite(60));
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  SUCCEED();
}

}  // namespace
}  // namespace kelvra
