#include "tracking/active_app_tracker.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <mutex>
#include <vector>

#include "platform/front_window/fake/fake_front_window_source.h"
#include "platform/session/fake/fake_session_event_source.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using platform::SessionEvent;
using kelvra::testing::TempDir;
using kelvra::testing::readFile;
using kelvra::testing::writeFile;
using kelvra::testing::permissionsOf;

class RecordingUsageWriter final : public UsageRowWriting {
 public:
  bool insertUsageRow(const RecordedSession& session) override {
    rows.push_back(session);
    return succeed;
  }
  std::vector<RecordedSession> rows;
  bool succeed = true;
};

class RecordingDispatcher final : public AppBlockingEventDispatching {
 public:
  void dispatch(const std::string& app, Clock::TimePoint, double duration) override { calls.emplace_back(app, duration); }
  std::vector<std::pair<std::string, double>> calls;
};

class RecordingCategorizer final : public SessionAppCategorizing {
 public:
  void categorizeIfUnmapped(const std::string& app) override { apps.push_back(app); }
  std::vector<std::string> apps;
};

class ActiveAppTrackerTest : public ::testing::Test {
 protected:
  ActiveAppTrackerTest() : clock(1'700'000'000.0) {}

  std::unique_ptr<ActiveAppTracker> makeTracker(const Clock* useClock = nullptr) {
    ActiveAppTracker::Dependencies deps;
    deps.frontWindow = &front;
    deps.sessionEvents = &session;
    deps.secureInput = &secure;
    deps.clock = useClock ? useClock : &clock;
    deps.usageWriter = &writer;
    deps.blockingDispatcher = &dispatcher;
    deps.categorizer = &categorizer;
    deps.deviceId = [] { return std::string("device-1"); };
    deps.currentSessionFile = sessionFile;
    deps.queue = &queue;
    return std::make_unique<ActiveAppTracker>(std::move(deps));
  }

  nlohmann::json sessionFileJson() { return nlohmann::json::parse(readFile(sessionFile)); }

  TempDir dir;
  std::filesystem::path sessionFile = dir / "kelvra/current_session.json";
  ManualClock clock;
  platform::FakeFrontWindowSource front;
  platform::FakeSessionEventSource session;
  platform::FakeSecureInputSource secure;
  RecordingUsageWriter writer;
  RecordingDispatcher dispatcher;
  RecordingCategorizer categorizer;
  InlineWorkQueue queue;
};

TEST_F(ActiveAppTrackerTest, RecordsSessionsOfAtLeastTwoSeconds) {
  front.setFrontSilently("org.gnome.Nautilus");
  auto tracker = makeTracker();
  tracker->start();
  ASSERT_TRUE(std::filesystem::exists(sessionFile));
  EXPECT_EQ(sessionFileJson(), (nlohmann::json{{"app_name", "org.gnome.Nautilus"},
                                               {"start_timestamp", 1'700'000'000.0},
                                               {"stream_type", "app_usage"}}));
  EXPECT_EQ(permissionsOf(sessionFile), 0600u);

  clock.advanceSeconds(1.9);
  front.activate("firefox-esr");  // 1.9 s: dropped
  EXPECT_TRUE(writer.rows.empty());
  EXPECT_EQ(sessionFileJson()["app_name"], "firefox-esr");

  clock.advanceSeconds(2.0);
  front.activate("code");  // exactly 2.0 s: stored
  ASSERT_EQ(writer.rows.size(), 1u);
  const auto& row = writer.rows[0];
  EXPECT_EQ(row.appName, "firefox-esr");
  EXPECT_DOUBLE_EQ(row.durationSeconds, 2.0);
  EXPECT_DOUBLE_EQ(row.sourceTimestamp, 1'700'000'001.9);
  EXPECT_EQ(row.startText, "2023-11-14T22:13:21");  // TZ=UTC in tests
  EXPECT_EQ(row.deviceId, "device-1");
  EXPECT_EQ(dispatcher.calls, (std::vector<std::pair<std::string, double>>{{"firefox-esr", 2.0}}));

  clock.advanceSeconds(10);
  front.activate("code");  // the same application: nothing happens
  EXPECT_EQ(writer.rows.size(), 1u);

  // A window without any identifier closes the session and tracks nothing;
  // the file goes, or the command-line tool would count it as live.
  front.activate(std::nullopt);
  ASSERT_EQ(writer.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(writer.rows[1].durationSeconds, 10.0);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
  EXPECT_EQ(tracker->currentSnapshot().bundleID, std::nullopt);

  // The application in front at start is not categorised; new ones once per run.
  front.activate("firefox-esr");
  EXPECT_EQ(categorizer.apps, (std::vector<std::string>{"firefox-esr", "code"}));
}

// A real clock moves between any two reads, as this one does.
class TickingClock final : public Clock {
 public:
  TimePoint now() const override {
    m_clock.advanceSeconds(0.003);
    return m_clock.now();
  }
  mutable ManualClock m_clock{1'700'000'000.0};
};

TEST_F(ActiveAppTrackerTest, ASwitchEndsOneSessionAtTheInstantTheNextStarts) {
  TickingClock ticking;
  front.setFrontSilently("code");
  auto tracker = makeTracker(&ticking);
  tracker->start();
  for (const char* app : {"firefox-esr", "code", "org.gnome.Nautilus"}) {
    ticking.m_clock.advanceSeconds(3);
    front.activate(app);
  }
  ASSERT_EQ(writer.rows.size(), 3u);
  for (size_t i = 1; i < writer.rows.size(); ++i) {
    const auto& before = writer.rows[i - 1];
    EXPECT_NEAR(before.sourceTimestamp + before.durationSeconds, writer.rows[i].sourceTimestamp, 1e-6);
  }
}

TEST_F(ActiveAppTrackerTest, PauseAndResume) {
  front.setFrontSilently("code");
  auto tracker = makeTracker();
  tracker->start();
  clock.advanceSeconds(30);

  session.send(SessionEvent::willSleep);
  ASSERT_EQ(writer.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(writer.rows[0].durationSeconds, 30.0);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
  EXPECT_FALSE(tracker->currentSnapshot().isScreenActive);

  session.send(SessionEvent::screenSaverOn);  // a second pausing event does nothing
  clock.advanceSeconds(100);
  front.activate("firefox-esr");  // ignored while paused
  EXPECT_EQ(writer.rows.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));

  session.send(SessionEvent::didWake);
  const auto snapshot = tracker->currentSnapshot();
  EXPECT_TRUE(snapshot.isScreenActive);
  EXPECT_EQ(snapshot.bundleID, "firefox-esr");
  EXPECT_EQ(snapshot.switchTime, clock.now());
  // With an app in front after the wake the live session is visible again.
  ASSERT_TRUE(std::filesystem::exists(sessionFile));
  EXPECT_EQ(sessionFileJson()["app_name"], "firefox-esr");

  clock.advanceSeconds(5);
  session.send(SessionEvent::locked);
  ASSERT_EQ(writer.rows.size(), 2u);
  EXPECT_EQ(writer.rows[1].appName, "firefox-esr");
  EXPECT_DOUBLE_EQ(writer.rows[1].durationSeconds, 5.0);
  session.send(SessionEvent::unlocked);
  EXPECT_TRUE(tracker->currentSnapshot().isScreenActive);
}

TEST_F(ActiveAppTrackerTest, StopRecordsTheOpenSessionAndRemovesTheFile) {
  front.setFrontSilently("code");
  auto tracker = makeTracker();
  tracker->start();
  tracker->start();  // a second start changes nothing
  clock.advanceSeconds(5);
  tracker->stop();
  ASSERT_EQ(writer.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(writer.rows[0].durationSeconds, 5.0);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
  EXPECT_FALSE(front.hasListener());

  front.activate("firefox-esr");  // not observed any more
  EXPECT_EQ(writer.rows.size(), 1u);
}

TEST_F(ActiveAppTrackerTest, SignalsOncePerCompletedInsert) {
  front.setFrontSilently("code");
  auto tracker = makeTracker();
  QSignalSpy recorded(tracker.get(), &ActiveAppTracker::activeAppTrackerDidRecordSession);
  tracker->start();
  clock.advanceSeconds(3);
  front.activate("firefox-esr");
  writer.succeed = false;
  clock.advanceSeconds(3);
  front.activate("code");
  QTest::qWait(20);
  EXPECT_EQ(recorded.count(), 1);
  // The blocking rules see every session, stored or not.
  EXPECT_EQ(dispatcher.calls.size(), 2u);
}

TEST_F(ActiveAppTrackerTest, StartRemovesAStaleFileWhenNothingIsInFront) {
  std::filesystem::create_directories(sessionFile.parent_path());
  writeFile(sessionFile, R"({"app_name":"old","start_timestamp":1,"stream_type":"app_usage"})");
  auto tracker = makeTracker();
  tracker->start();
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
}

TEST_F(ActiveAppTrackerTest, RecordsNothingWithoutAFrontWindowSource) {
  platform::FakeFrontWindowSource unavailable(false);
  unavailable.setFrontSilently("code");
  ActiveAppTracker::Dependencies deps;
  deps.frontWindow = &unavailable;
  deps.sessionEvents = &session;
  deps.secureInput = &secure;
  deps.clock = &clock;
  deps.usageWriter = &writer;
  deps.blockingDispatcher = &dispatcher;
  deps.currentSessionFile = sessionFile;
  deps.queue = &queue;
  ActiveAppTracker tracker(std::move(deps));
  tracker.start();
  clock.advanceSeconds(60);
  unavailable.activate("firefox-esr");
  tracker.stop();
  EXPECT_TRUE(writer.rows.empty());
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
}

TEST_F(ActiveAppTrackerTest, SnapshotCarriesSecureInput) {
  auto tracker = makeTracker();
  tracker->start();
  EXPECT_FALSE(tracker->currentSnapshot().secureInput);
  secure.setSecure(true);
  EXPECT_TRUE(tracker->currentSnapshot().secureInput);
}

TEST(SerialWorkQueue, RunsInOrderAndWaitsForIdle) {
  SerialWorkQueue queue("Test");
  std::vector<int> order;
  std::mutex mutex;
  for (int i = 0; i < 50; ++i) {
    queue.post([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  }
  ASSERT_TRUE(queue.waitForIdle(5000));
  ASSERT_EQ(order.size(), 50u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

}  // namespace
}  // namespace kelvra
