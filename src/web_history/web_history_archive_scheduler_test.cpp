#include "web_history/web_history_archive_scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

#include "base/data_access.h"
#include "base/log.h"
#include "base/preferences.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"
#include "web_history/web_history_services.h"

namespace kelvra::web_history {
namespace {

using kelvra::testing::pumpFor;
using kelvra::testing::waitUntil;

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { preferences->setBool("webHistoryPersistenceEnabled", true); }
  WebHistoryArchiveScheduler::Options options() {
    WebHistoryArchiveScheduler::Options options;
    options.settings = BrowserSettings(preferences);
    options.runSnapshot = [this] {
      ++runs;
      while (block) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    options.firstDelayMs = 60;
    options.intervalMs = [](int seconds) { return seconds / 3; };  // 300 s → 100 ms
    return options;
  }
  std::shared_ptr<PreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::atomic<int> runs{0};
  std::atomic<bool> block{false};
};

TEST_F(SchedulerTest, RunsAfterTheFirstDelayThenEveryIntervalUntilStopped) {
  WebHistoryArchiveScheduler scheduler(options());
  scheduler.start();
  EXPECT_TRUE(scheduler.isArmed());
  EXPECT_EQ(scheduler.scheduledIntervalSeconds(), 300);
  pumpFor(30);
  EXPECT_EQ(runs, 0);
  ASSERT_TRUE(waitUntil([&] { return runs >= 3; }));
  scheduler.stop();
  EXPECT_FALSE(scheduler.isArmed());
  EXPECT_FALSE(scheduler.scheduledIntervalSeconds());
  scheduler.waitForRuns(2000);
  const int after = runs;
  pumpFor(300);
  EXPECT_EQ(runs, after);
}

TEST_F(SchedulerTest, StartKeepsATimerOfTheSameIntervalAndReArmsOnAChange) {
  kelvra::testing::ScopedEnv trace("KELVRA_PERF_TRACE", "1");
  std::mutex mutex;
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> guard(mutex);
    lines.push_back(line);
  });
  {
    WebHistoryArchiveScheduler scheduler(options());
    scheduler.start();
    scheduler.start();
    preferences->setString("dataSourceRefreshInterval", "30s");
    scheduler.start();
    EXPECT_EQ(scheduler.scheduledIntervalSeconds(), 30);
  }
  setLogSinkForTesting({});
  std::vector<std::string> arming;
  for (const auto& line : lines) {
    if (line.find("WebHistoryArchiveScheduler refresh interval set to") != std::string::npos) arming.push_back(line);
  }
  ASSERT_EQ(arming.size(), 2u);
  EXPECT_NE(arming[0].find("set to 300s"), std::string::npos);
  EXPECT_NE(arming[1].find("set to 30s"), std::string::npos);
}

TEST_F(SchedulerTest, SwitchingPersistenceOffStopsTheTimerAtTheNextTick) {
  WebHistoryArchiveScheduler scheduler(options());
  scheduler.start();
  preferences->setBool("webHistoryPersistenceEnabled", false);
  ASSERT_TRUE(waitUntil([&] { return !scheduler.isArmed(); }));
  EXPECT_EQ(runs, 0);
}

TEST_F(SchedulerTest, TicksDuringARunAreDropped) {
  block = true;
  WebHistoryArchiveScheduler scheduler(options());
  scheduler.start();
  ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
  EXPECT_TRUE(scheduler.isSyncing());
  pumpFor(350);  // three intervals pass while the run lasts
  EXPECT_EQ(runs, 1);
  block = false;
  ASSERT_TRUE(waitUntil([&] { return !scheduler.isSyncing(); }));
  ASSERT_TRUE(waitUntil([&] { return runs == 2; }));
  scheduler.stop();
  scheduler.waitForRuns(2000);
}

TEST(DelayedJobSchedulerTest, RunsLaterOffTheMainThreadWithTheCallersScope) {
  auto schedule = backgroundDelayedJobScheduler(80);
  std::atomic<bool> ran{false};
  std::atomic<bool> offMainThread{false};
  std::optional<DataAccessScope> seenScope;
  std::mutex mutex;
  QElapsedTimer timer;
  timer.start();
  DataAccessContext::withScope(DataAccessScope::background("test-sync"), [&] {
    schedule([&] {
      std::lock_guard<std::mutex> guard(mutex);
      seenScope = DataAccessContext::current();
      offMainThread = QThread::currentThread() != QCoreApplication::instance()->thread();
      ran = true;
    });
  });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
  EXPECT_GE(timer.elapsed(), 70);
  EXPECT_TRUE(offMainThread);
  std::lock_guard<std::mutex> guard(mutex);
  EXPECT_EQ(seenScope, DataAccessScope::background("test-sync"));
}

}  // namespace
}  // namespace kelvra::web_history
