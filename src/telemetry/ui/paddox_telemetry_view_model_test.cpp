#include "telemetry/ui/paddox_telemetry_view_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "app/global_filter_store.h"
#include "base/preferences.h"
#include "store/screen_time_data_error.h"
#include "telemetry/paddox_telemetry_ingestor.h"
#include "telemetry/paddox_telemetry_serving.h"
#include "telemetry/ui/telemetry_test_support.h"

namespace kelvra {
namespace {

using testing::FakeTelemetryService;
using testing::waitUntil;

class PaddoxTelemetryViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.set(*calendar.dateFromComponents(2026, 3, 12, 15, 0, 0));
    filter = std::make_unique<GlobalFilterStore>(clock, calendar);
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] {
      ScreenEnvironment environment;
      environment.mode = AppMode::live;
      environment.telemetry = service;
      return environment;
    };
    dependencies.filter = filter.get();
    dependencies.preferences = preferences;
    context = std::make_unique<ScreenContext>(std::move(dependencies));
  }

  std::unique_ptr<PaddoxTelemetryViewModel> makeModel() {
    auto model = std::make_unique<PaddoxTelemetryViewModel>();
    model->setSchedulerForTesting(&scheduler);
    model->setClockForTesting(&clock);
    model->setContext(context.get());
    model->componentComplete();
    return model;
  }

  void enable(bool on) { preferences->setBool(kPaddoxTelemetryEnabledKey, on); }
  bool settled(const PaddoxTelemetryViewModel& model) { return !model.isLoading() && !model.isSyncing(); }

  LocalCalendar calendar{std::string("UTC")};
  ManualClock clock;
  ManualScheduler scheduler{clock};
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<FakeTelemetryService> service = std::make_shared<FakeTelemetryService>();
  std::unique_ptr<GlobalFilterStore> filter;
  std::unique_ptr<ScreenContext> context;
};

TEST_F(PaddoxTelemetryViewModelTest, OffLoadsOnceAndRunsNoLoop) {
  auto model = makeModel();
  EXPECT_TRUE(model->isLoading());
  EXPECT_EQ(model->loadingText(), QStringLiteral("Loading cached Paddox data…"));
  ASSERT_TRUE(waitUntil([&] { return model->hasData(); }));
  EXPECT_EQ(service->dashboardCalls(), 1);
  EXPECT_EQ(service->importCalls(), 0);
  EXPECT_FALSE(model->isLoopArmed());
  EXPECT_EQ(model->syncLabel(), QStringLiteral("Off"));
  // The message of the first load stays.
  EXPECT_EQ(model->statusMessage(), QStringLiteral("Loading cached Paddox data…"));
  EXPECT_EQ(service->scopes().front(), "screen:paddox");
}

TEST_F(PaddoxTelemetryViewModelTest, OnLoadsImportsLoadsThenImportsEveryThirtySeconds) {
  enable(true);
  service->importResult.insertedEvents = 2;
  service->importResult.linesRead = 2;
  auto model = makeModel();
  ASSERT_TRUE(waitUntil([&] { return model->isLoopArmed(); }));
  EXPECT_EQ(service->calls(), (std::vector<std::string>{"status", "dashboard", "import", "status", "dashboard"}));
  EXPECT_EQ(model->statusMessage(), QStringLiteral("Auto-synced 2 focus intervals."));
  EXPECT_FALSE(model->isSyncing());

  scheduler.advance(29);
  EXPECT_EQ(service->importCalls(), 1);
  scheduler.advance(1);
  ASSERT_TRUE(waitUntil([&] { return service->importCalls() == 2 && model->isLoopArmed(); }));
  // The next turn is armed only after the one before ended.
  EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(PaddoxTelemetryViewModelTest, ARangeOrRefreshChangeStartsATurnAtOnce) {
  enable(true);
  auto model = makeModel();
  ASSERT_TRUE(waitUntil([&] { return model->isLoopArmed(); }));
  filter->incrementRefreshToken();
  ASSERT_TRUE(waitUntil([&] { return service->importCalls() == 2 && model->isLoopArmed(); }));
  filter->goToPreviousPeriod();
  ASSERT_TRUE(waitUntil([&] { return service->importCalls() == 3 && model->isLoopArmed(); }));
  EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(PaddoxTelemetryViewModelTest, LeavingDuringTheWaitImportsNothing) {
  enable(true);
  auto model = makeModel();
  ASSERT_TRUE(waitUntil([&] { return model->isLoopArmed(); }));
  model.reset();
  scheduler.advance(60);
  QCoreApplication::processEvents();
  EXPECT_EQ(service->importCalls(), 1);
}

TEST_F(PaddoxTelemetryViewModelTest, AFailureShowsTheErrorAndKeepsTheDataUntilASuccess) {
  auto model = makeModel();
  ASSERT_TRUE(waitUntil([&] { return model->hasData(); }));
  service->failDashboard = true;
  filter->incrementRefreshToken();
  ASSERT_TRUE(waitUntil([&] { return model->loadError() != nullptr; }));
  EXPECT_TRUE(model->hasData());
  EXPECT_TRUE(model->loadError()->isPermissionDenied());
  EXPECT_EQ(model->loadError()->path(), QStringLiteral("/data/paddox-telemetry.db"));
  // The status was stored although the dashboard failed.
  EXPECT_EQ(model->connectionRows().size(), 4);

  service->failDashboard = false;
  filter->incrementRefreshToken();
  ASSERT_TRUE(waitUntil([&] { return model->loadError() == nullptr; }));
}

TEST_F(PaddoxTelemetryViewModelTest, TwoImportingReloadsImportOnce) {
  enable(true);
  service->holdImports();
  auto model = makeModel();
  ASSERT_TRUE(waitUntil([&] { return service->importCalls() == 1; }));
  EXPECT_TRUE(model->isSyncing());
  EXPECT_EQ(model->syncLabel(), QStringLiteral("Syncing…"));
  model->setTelemetryEnabled(true);  // another importing reload while one runs
  filter->incrementRefreshToken();
  service->releaseImports();
  ASSERT_TRUE(waitUntil([&] { return model->isLoopArmed(); }));
  EXPECT_EQ(service->importCalls(), 1);
  EXPECT_FALSE(model->isSyncing());
}

TEST_F(PaddoxTelemetryViewModelTest, RowsShareTheLargestRepositoryAndDaysReadAsHours) {
  service->data.repoFocus = {{"/elsewhere/atlas", 7200, 3}, {"/elsewhere/harbor", 1800, 1}, {"/elsewhere/x", 0, 1}};
  service->data.repoCount = 11;
  service->data.dailyFocus = {{"2026-03-10", 5400}, {"2026-03-11", 0}};
  auto model = makeModel();
  ASSERT_TRUE(waitUntil([&] { return model->hasData(); }));
  const auto rows = model->repoRows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toMap()[QStringLiteral("name")], QStringLiteral("atlas"));
  EXPECT_DOUBLE_EQ(rows[0].toMap()[QStringLiteral("fraction")].toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(rows[1].toMap()[QStringLiteral("fraction")].toDouble(), 0.25);
  EXPECT_DOUBLE_EQ(rows[2].toMap()[QStringLiteral("fraction")].toDouble(), 0.0);
  EXPECT_EQ(rows[0].toMap()[QStringLiteral("countText")], QStringLiteral("3x"));
  EXPECT_EQ(model->repoCountText(), QStringLiteral("11"));  // not the capped list's length
  EXPECT_EQ(model->dailyLabels(), (QStringList{QStringLiteral("03-10"), QStringLiteral("03-11")}));
  EXPECT_DOUBLE_EQ(model->dailyHours()[0].toDouble(), 1.5);
}

}  // namespace
}  // namespace kelvra
