#include "dashboards/ui/kelvra_details_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/screen/testing/dashboard_test_world.h"

namespace kelvra {
namespace {

using testing::DashboardTestWorld;
using testing::startViewModel;
using testing::waitUntil;

// `count` sessions of a minute each, from 1 000 000 s on, `total` matching.
DetailsScreenData sessions(int count, int total, std::vector<std::string> options = {"a", "b"}) {
  DetailsScreenData data;
  for (int i = 0; i < count; ++i) {
    RawSession session;
    session.appName = i % 2 == 0 ? "a" : "b";
    session.startTime = dateFromSeconds(1'000'000 + 120.0 * i);
    session.durationSeconds = 60;
    session.endTime = dateFromSeconds(1'000'060 + 120.0 * i);
    data.sessions.push_back(session);
  }
  data.totalSessionCount = total;
  data.totalSeconds = 60.0 * total;
  data.uniqueAppCount = static_cast<int>(options.size());
  for (const auto& name : options) data.appFilterOptions.push_back({name, 60, 1});
  return data;
}

class DetailsViewModelTest : public ::testing::Test {
 protected:
  DashboardTestWorld world;
};

TEST_F(DetailsViewModelTest, PagesAppendBelowTheRowsAlreadyShown) {
  auto vm = startViewModel<KelvraDetailsViewModel>(world);
  auto call = world.data->calls.next("fetchDetailsData");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->limit, 200);
  EXPECT_FALSE(call->app.has_value());
  ASSERT_TRUE(call->scope);
  EXPECT_EQ(call->scope->description(), "screen:details");
  EXPECT_TRUE(vm->showsProgress());
  call->answer(sessions(200, 523));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->sessionCountText(), QStringLiteral("523 sessions"));
  EXPECT_EQ(vm->loadMoreText(), QStringLiteral("Load 200 more of 323 remaining sessions"));

  QSignalSpy reset(vm->timeline(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(vm->timeline(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(vm->timeline(), &QAbstractItemModel::rowsRemoved);
  vm->loadMore();
  call = world.data->calls.next("fetchDetailsData");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->limit, 400);
  // The page keeps its rows while the longer one loads: no progress indicator.
  EXPECT_FALSE(vm->showsProgress());
  EXPECT_EQ(vm->timeline()->count(), 200);
  call->answer(sessions(400, 523));  // fresh ids, the same sessions first
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->timeline()->count(), 400);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.first().at(1).toInt(), 200);
  EXPECT_EQ(vm->loadMoreText(), QStringLiteral("Load 123 more of 123 remaining sessions"));
  // The old last row no longer ends the track.
  EXPECT_FALSE(
      vm->timeline()->data(vm->timeline()->index(199), DetailsTimelineModel::IsLastRole).toBool());
  EXPECT_TRUE(
      vm->timeline()->data(vm->timeline()->index(399), DetailsTimelineModel::IsLastRole).toBool());
}

TEST_F(DetailsViewModelTest, PagingLabels) {
  auto vm = startViewModel<KelvraDetailsViewModel>(world);
  world.data->calls.next("fetchDetailsData")->answer(sessions(200, 200));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->loadMoreText(), QString());
  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchDetailsData")->answer(sessions(200, 237));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->loadMoreText(), QStringLiteral("Load 37 more of 37 remaining sessions"));
}

TEST_F(DetailsViewModelTest, AChosenAppNarrowsTheTimelineAndFallsBackWhenThePeriodLosesIt) {
  auto vm = startViewModel<KelvraDetailsViewModel>(world);
  world.data->calls.next("fetchDetailsData")->answer(sessions(3, 3));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  vm->loadMore();  // nothing more to load: no call
  vm->toggleApp(QStringLiteral("b"));
  auto call = world.data->calls.next("fetchDetailsData");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->app, "b");
  EXPECT_EQ(call->limit, 200);
  call->answer(sessions(1, 1));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->selectedApp(), QStringLiteral("b"));

  // The next period offers only "a": back to all apps and the first page.
  world.filter.shiftDays(-1);
  world.data->calls.next("fetchDetailsData")->answer(sessions(2, 2, {"a"}));
  call = world.data->calls.next("fetchDetailsData");
  ASSERT_TRUE(call);
  EXPECT_FALSE(call->app.has_value());
  EXPECT_EQ(call->limit, 200);
  EXPECT_EQ(vm->selectedApp(), QString());
  call->answer(sessions(2, 2, {"a"}));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));

  // A second tap on the chosen chip clears the choice.
  vm->toggleApp(QStringLiteral("a"));
  world.data->calls.next("fetchDetailsData")->answer(sessions(1, 1, {"a"}));
  vm->toggleApp(QStringLiteral("a"));
  EXPECT_EQ(vm->selectedApp(), QString());
  call = world.data->calls.next("fetchDetailsData");
  ASSERT_TRUE(call);
  EXPECT_FALSE(call->app.has_value());
}

TEST_F(DetailsViewModelTest, AnalyticsFollowTheTimelineAndOnlyTheNewestWrites) {
  auto vm = startViewModel<KelvraDetailsViewModel>(world);
  auto data = world.data->calls.next("fetchDetailsData");
  EXPECT_EQ(world.data->calls.count("fetchDetailsAnalytics"), 0);
  data->answer(sessions(2, 2));
  auto analytics = world.data->calls.next("fetchDetailsAnalytics");
  ASSERT_TRUE(analytics);
  EXPECT_EQ(analytics->scope->description(), "screen:details");
  EXPECT_TRUE(vm->isLoadingAnalytics());
  // The timeline is on screen before the analytics arrive.
  EXPECT_EQ(vm->timeline()->count(), 2);
  const QString firstKey = vm->analyticsKey();

  // A newer period overtakes the first analytics: its answer is dropped.
  world.filter.setSelectedHeatmapCells({{2, 9}});
  world.filter.shiftDays(-1);
  world.data->calls.next("fetchDetailsData")->answer(sessions(2, 2));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  DetailsAnalyticsData stale;
  stale.transitions = {{"x", "y", 99}};
  analytics->answer(stale);
  auto newest = world.data->calls.next("fetchDetailsAnalytics");
  ASSERT_TRUE(newest);
  EXPECT_NE(vm->analyticsKey(), firstKey);
  EXPECT_TRUE(vm->transitions().isEmpty());
  EXPECT_TRUE(vm->isLoadingAnalytics());

  DetailsAnalyticsData fresh;
  for (int i = 0; i < 10; ++i) fresh.transitions.push_back({"a" + std::to_string(i), "b", 10 - i});
  fresh.contextSwitches = {{{}, 8, 5}, {{}, 13, 9}, {{}, 15, 9}};
  newest->answer(fresh);
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoadingAnalytics(); }));
  EXPECT_EQ(vm->transitions().size(), 8);
  EXPECT_EQ(vm->transitions().first().toMap().value(QStringLiteral("countText")).toString(),
            QStringLiteral("10x"));
  EXPECT_EQ(vm->totalSwitchesText(), QStringLiteral("23"));
  EXPECT_EQ(vm->peakHourText(), QStringLiteral("1 PM"));
  EXPECT_EQ(vm->peakSwitchesText(), QStringLiteral("9"));
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("2m"));
  EXPECT_EQ(vm->averageSessionText(), QStringLiteral("1m"));

  // A failed analytics read hides both blocks.
  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchDetailsData")->answer(sessions(2, 2));
  world.data->calls.next("fetchDetailsAnalytics")->fail(std::runtime_error("no"));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoadingAnalytics(); }));
  EXPECT_TRUE(vm->transitions().isEmpty());
  EXPECT_FALSE(vm->hasContextSwitches());
}

TEST_F(DetailsViewModelTest, AFailureShowsTheErrorAndKeepsTheLastTimelineBehindIt) {
  auto vm = startViewModel<KelvraDetailsViewModel>(world);
  world.data->calls.next("fetchDetailsData")->answer(sessions(4, 4));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchDetailsData")->fail(std::runtime_error("locked"));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() != nullptr; }));
  EXPECT_EQ(vm->loadError()->message(), QStringLiteral("locked"));
  EXPECT_EQ(vm->timeline()->count(), 4);
  EXPECT_FALSE(vm->showsProgress());
}

}  // namespace
}  // namespace kelvra
