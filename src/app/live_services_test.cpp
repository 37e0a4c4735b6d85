#include "app/live_services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <mutex>

#include "app/kelvra_app.h"
#include "base/data_access.h"
#include "base/log.h"
#include "blocking/block_rule_store.h"
#include "categories/category_mapping_store.h"
#include "input/input_statistics_queries.h"
#include "platform/power/fake/fake_power_profile_source.h"
#include "platform/testing/xcb_window_manager_stub.h"
#include "store/local_calendar.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/event_waits.h"

namespace kelvra {
namespace {

// The start table with the real stores, on the private data folder the test
// runner gives this process, and a real X server: every read of start-up and
// of the background work it sets off must run in a data-access scope.
TEST(LiveServicesTest, StartTableAndItsBackgroundWorkReadOnlyInScopes) {
  DataAccessContext::resetWarningsForTesting();
  std::mutex linesMutex;
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) {
    std::lock_guard lock(linesMutex);
    lines.push_back(line);
  });

  // An app block in force, so window switches reach the rules.
  const BlockRuleStore rules;
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget::make(BlockTargetType::app, "Game");
  rule.enforcementMode = BlockEnforcementMode::appFocus;
  rule.createdAt = rule.updatedAt = 1;
  rules.upsertRule(rule);

  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  preferences->setBool("hasCompletedMacOnboarding", true);
  preferences->setBool("webHistoryPersistenceEnabled", true);
  SQLiteScreenTimeDataService::Dependencies dependencies;
  dependencies.categories = std::make_shared<CategoryMappingStoreSource>();
  dependencies.inputStatistics = std::make_shared<InputStatisticsQueries>();
  auto liveData = std::make_shared<SQLiteScreenTimeDataService>(
      SQLiteScreenTimeDataService::environmentOverridePath(), dependencies);
  const LocalCalendar calendar;
  auto power = std::make_shared<platform::FakePowerProfileSource>(false);
  {
    GlobalFilterStore filters(Clock::system(), calendar);
    KelvraApp::Hooks hooks;
    hooks.isApplicationActive = [] { return true; };
    KelvraApp app(preferences, &filters, ScreenEnvironment{AppMode::live, liveData},
                  ScreenEnvironment{AppMode::demo, liveData}, hooks);
    LiveServices services(preferences, liveData);
    services.setPrefetchDelay(std::chrono::milliseconds(0));
    services.setPowerProfileSource(power);
    services.registerWith(app);

    platform::testing::XcbWindowManagerStub wm;
    ASSERT_TRUE(wm.isConnected());
    const auto editor = wm.createWindow("editor", "Editor");
    wm.activate(editor);
    app.startAppServicesIfNeeded();
    ASSERT_TRUE(app.appServicesStarted());

    // The desktop: the blocked app comes to the front, then another. On a
    // busy machine the tracker can read the focus only after both switches
    // and never see the blocked app, so the user switches again until the
    // rules have heard of it.
    const auto enforced = [&] {
      bool any = false;
      DataAccessContext::withScope(DataAccessScope::background("test"),
                                   [&] { any = !rules.fetchAuditEvents(10).empty(); });
      return any;
    };
    const auto game = wm.createWindow("game", "Game");
    for (int attempt = 0; attempt < 5 && !enforced(); ++attempt) {
      wm.activate(game);
      testing::pumpFor(300);
      wm.activate(editor);
      testing::waitUntil(enforced, 4000);
    }
    QThreadPool::globalInstance()->waitForDone(10'000);
    QCoreApplication::processEvents();

    // What the screens and the tray read: the editor, in front now, counts
    // before its session is stored, and once only after it is.
    SQLiteScreenTimeDataService::Dependencies screens = dependencies;
    screens.openSession = services.openSessionSource();
    SQLiteScreenTimeDataService withOpen(SQLiteScreenTimeDataService::environmentOverridePath(), screens);
    const auto editorSeconds = [](SQLiteScreenTimeDataService& service) {
      double seconds = 0;
      DataAccessContext::withScope(DataAccessScope::background("test"), [&] {
        FilterSnapshot today;
        today.startDate = Clock::system().now() - std::chrono::hours(1);
        today.endDate = Clock::system().now() + std::chrono::hours(1);
        for (const auto& app : service.fetchTopApps(today, 10))
          if (app.appName == "Editor") seconds = app.totalSeconds;
      });
      return seconds;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return editorSeconds(withOpen) > editorSeconds(*liveData); }))
        << "the editor in front was not counted";
    app.stopAppServices();
    QThreadPool::globalInstance()->waitForDone(10'000);
    EXPECT_DOUBLE_EQ(editorSeconds(withOpen), editorSeconds(*liveData)) << "counted twice once stored";
  }  // every queue drains here
  QThreadPool::globalInstance()->waitForDone(10'000);
  setLogSinkForTesting({});

  for (const auto& line : lines)
    EXPECT_EQ(line.find("Unscoped data query"), std::string::npos) << line;
  // The prefetch ran and asked first whether the machine saves power.
  EXPECT_EQ(power->questions(), 1);
  // The block was enforced: the window switch reached the rules.
  DataAccessContext::withScope(DataAccessScope::background("test"),
                               [&] { EXPECT_FALSE(rules.fetchAuditEvents(10).empty()); });
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(LiveServicesTest, LaunchPrefetchIsSkippedInPowerSaver) {
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  int prefetches = 0;
  for (const bool powerSaver : {true, false}) {
    LiveServices::prefetchUnlessPowerSaving(platform::FakePowerProfileSource(powerSaver), [&] { ++prefetches; });
  }
  LiveServices::prefetchUnlessPowerSaving(platform::FakePowerProfileSource(false),
                                          [] { throw std::runtime_error("no browser"); });
  setLogSinkForTesting({});
  EXPECT_EQ(prefetches, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[KelvraApp] Browser history prefetch skipped: the power profile is power-saver",
                       "[KelvraApp] Browser history prefetch failed: no browser"}));
}

}  // namespace
}  // namespace kelvra
