#include "tracking/active_app_tracker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "base/log.h"
#include "platform/front_window/fake/fake_front_window_source.h"
#include "platform/session/fake/fake_session_event_source.h"
#include "platform/session/fake/fake_sleep_inhibitor.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::permissionsOf;
using kelvra::testing::readFile;
using kelvra::testing::TempDir;
using kelvra::testing::writeFile;
using platform::PauseReason;
using platform::PauseReasons;

class RecordingUsageWriter final : public UsageRowWriting {
 public:
  bool insertUsageRow(const RecordedSession& session) override {
    rows.push_back(session);
    return succeed;
  }
  std::optional<double> lastStoredObservationEnd() override { return lastStoredEnd; }
  std::vector<RecordedSession> rows;
  bool succeed = true;
  std::optional<double> lastStoredEnd;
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
    deps.scheduler = &scheduler;
    deps.queue = &queue;
    deps.sleepInhibitor = &sleepInhibitor;
    deps.suspendedSeconds = [this] { return suspended; };
    deps.holdsInstanceLock = holdsInstanceLock;
    // This boot began a day before the clock's start.
    deps.recoveryBounds = [boot = SessionFileWriter::current().bootId, start = clock.secondsSince1970()](double now) {
      RecoveryBounds bounds;
      bounds.now = now;
      bounds.bootId = boot;
      bounds.bootTimestamp = start - 86400;
      bounds.ticksPerSecond = 100;
      return bounds;
    };
    return std::make_unique<ActiveAppTracker>(std::move(deps));
  }

  nlohmann::json sessionFileJson() { return nlohmann::json::parse(readFile(sessionFile)); }

  TempDir dir;
  std::filesystem::path sessionFile = dir / "kelvra/current_session.json";
  ManualClock clock;
  ManualScheduler scheduler{clock};
  platform::FakeFrontWindowSource front;
  platform::FakeSessionEventSource session;
  platform::FakeSecureInputSource secure;
  RecordingUsageWriter writer;
  RecordingDispatcher dispatcher;
  RecordingCategorizer categorizer;
  platform::FakeSleepInhibitor sleepInhibitor;
  double suspended = 0;
  bool holdsInstanceLock = false;
  InlineWorkQueue queue;
};

TEST_F(ActiveAppTrackerTest, RecordsSessionsOfAtLeastTwoSeconds) {
  front.setFrontSilently("org.gnome.Nautilus");
  auto tracker = makeTracker();
  tracker->start();
  ASSERT_TRUE(std::filesystem::exists(sessionFile));
  const auto json = sessionFileJson();
  EXPECT_EQ(json["app_name"], "org.gnome.Nautilus");
  EXPECT_EQ(json["start_timestamp"], 1'700'000'000.0);
  EXPECT_EQ(json["stream_type"], "app_usage");
  EXPECT_EQ(json["last_seen_timestamp"], 1'700'000'000.0);
  EXPECT_EQ(json["pid"], ::getpid());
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
  Duration sinceBoot() const override {
    m_clock.advanceSeconds(0.003);
    return m_clock.sinceBoot();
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

  session.send(PauseReason::asleep, true);
  ASSERT_EQ(writer.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(writer.rows[0].durationSeconds, 30.0);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
  EXPECT_FALSE(tracker->currentSnapshot().isScreenActive);

  clock.advanceSeconds(100);
  front.activate("firefox-esr");  // ignored while paused
  EXPECT_EQ(writer.rows.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));

  session.send(PauseReason::asleep, false);
  const auto snapshot = tracker->currentSnapshot();
  EXPECT_TRUE(snapshot.isScreenActive);
  EXPECT_EQ(snapshot.bundleID, "firefox-esr");
  EXPECT_EQ(snapshot.switchTime, clock.now());
  // With an app in front after the wake the live session is visible again.
  ASSERT_TRUE(std::filesystem::exists(sessionFile));
  EXPECT_EQ(sessionFileJson()["app_name"], "firefox-esr");
}

// Each step comes 10 s after the one before: a pause reason starts or ends
// to hold, or a window comes to the front; `tracking` is the state it leaves.
// Every second tracked, and none other, must be stored.
struct Step {
  std::optional<PauseReason> reason;  // none: `front` comes to the front
  bool holds = false;
  platform::FrontApplicationId front;
  bool tracking = true;
};

Step change(PauseReason reason, bool holds, bool tracking) {
  return {reason, holds, std::nullopt, tracking};
}
Step activation(platform::FrontApplicationId app, bool tracking) {
  return {std::nullopt, false, app, tracking};
}

struct ReasonSequence {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(ActiveAppTrackerTest, ResumesOnlyWhenNoReasonToPauseHolds) {
  using R = PauseReason;
  const ReasonSequence sequences[] = {
      {"sleep and wake", {change(R::asleep, true, false), change(R::asleep, false, true)}},
      {"Lock and Unlock",
       {change(R::lockRequested, true, false), change(R::lockRequested, false, true)}},
      // The lid: the wake comes while the lock screen is up; an unlock by
      // password sends only LockedHint=false.
      {"lid closed and opened on the lock screen",
       {change(R::lockRequested, true, false), change(R::locked, true, false),
        change(R::lockRequested, false, false), change(R::asleep, true, false),
        change(R::asleep, false, false), change(R::locked, false, true)}},
      {"a user switch while locked",
       {change(R::locked, true, false), change(R::inactive, true, false),
        change(R::locked, false, false), change(R::inactive, false, true)}},
      {"the screen saver outlasts the unlock",
       {change(R::screenSaver, true, false), change(R::locked, true, false),
        change(R::locked, false, false), change(R::screenSaver, false, true)}},
      {"a state reported twice",
       {change(R::asleep, true, false), change(R::asleep, true, false),
        change(R::asleep, false, true), change(R::asleep, false, true)}},
      // A locker that never reports its unlock: the next window that comes
      // to the front ends a Lock request, and ends nothing else.
      {"use seen after an unconfirmed lock request",
       {change(R::lockRequested, true, false), activation("firefox-esr", true)}},
      {"no window is no use",
       {change(R::lockRequested, true, false), activation(std::nullopt, false),
        activation("firefox-esr", true)}},
      {"a confirmed lock is not ended by a window",
       {change(R::locked, true, false), activation("firefox-esr", false),
        change(R::locked, false, true)}},
      {"nor is sleep after a lock request",
       {change(R::lockRequested, true, false), change(R::asleep, true, false),
        activation("firefox-esr", false), change(R::asleep, false, false),
        activation("firefox-esr", true)}},
  };
  for (const auto& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    writer.rows.clear();
    session.setCurrentSilently({});
    front.setFrontSilently("code");
    auto tracker = makeTracker();
    tracker->start();
    double expected = 10;  // the stretch before the first step
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = sequence.steps[i];
      clock.advanceSeconds(10);
      if (step.reason) {
        session.send(*step.reason, step.holds);
      } else {
        front.activate(step.front);
      }
      ASSERT_EQ(tracker->currentSnapshot().isScreenActive, step.tracking);
      EXPECT_EQ(std::filesystem::exists(sessionFile), step.tracking);
      if (step.tracking) expected += 10;
    }
    clock.advanceSeconds(10);
    tracker->stop();
    double stored = 0;
    for (const auto& row : writer.rows) stored += row.durationSeconds;
    EXPECT_DOUBLE_EQ(stored, expected);
  }
}

TEST_F(ActiveAppTrackerTest, StartOnALockedSessionRecordsNothingUntilTheUnlock) {
  session.setCurrentSilently({PauseReason::locked, PauseReason::inactive});
  front.setFrontSilently("code");
  auto tracker = makeTracker();
  tracker->start();
  EXPECT_FALSE(tracker->currentSnapshot().isScreenActive);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  clock.advanceSeconds(60);
  session.send(PauseReason::inactive, false);
  EXPECT_FALSE(tracker->currentSnapshot().isScreenActive);
  clock.advanceSeconds(60);
  session.send(PauseReason::locked, false);
  EXPECT_TRUE(tracker->currentSnapshot().isScreenActive);
  EXPECT_EQ(tracker->currentSnapshot().switchTime, clock.now());
  clock.advanceSeconds(5);
  tracker->stop();
  ASSERT_EQ(writer.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(writer.rows[0].durationSeconds, 5.0);
}

TEST_F(ActiveAppTrackerTest, MarksLifeOnceAMinuteOnlyWhileASessionIsOpen) {
  front.setFrontSilently("code");
  auto tracker = makeTracker();
  tracker->start();
  const double start = clock.secondsSince1970();
  ASSERT_EQ(scheduler.pendingCount(), 1u);
  EXPECT_DOUBLE_EQ(scheduler.lastInterval(), 60.0);
  scheduler.advance(59);
  EXPECT_EQ(sessionFileJson()["last_seen_timestamp"], start);
  scheduler.advance(1);
  EXPECT_EQ(sessionFileJson()["last_seen_timestamp"], start + 60);
  EXPECT_EQ(sessionFileJson()["start_timestamp"], start);

  // Nothing in front, paused, stopped: no session open, so no timer.
  front.activate(std::nullopt);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  front.activate("firefox-esr");
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  session.send(PauseReason::screenSaver, true);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  session.send(PauseReason::screenSaver, false);
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  tracker->stop();
  EXPECT_EQ(scheduler.pendingCount(), 0u);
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

// A step of the wall clock inside a session (NTP's first correction of a
// clock kept in local time, a clock set by hand, a restored virtual machine)
// neither adds the step nor loses the session: it lasts what passed, and the
// later reading places it, on the day it lay in. The live copy, the file's
// mark and the row agree; the row starts before it is stored, and after the
// row before it unless that row lies ahead of the present.
TEST_F(ActiveAppTrackerTest, AWallClockStepInsideASessionPlacesItByTheLaterReading) {
  struct Case {
    const char* name;
    double clockAtStart;  // code comes to the front; firefox-esr 10 s later
    double step;          // 3 s into firefox-esr's session
    double rowStart;
    const char* rowStartText;  // TZ=UTC in tests
    bool afterPreviousRow;
  };
  const Case cases[] = {
      // A clock an hour ahead at 00:20, then corrected.
      {"an hour back across midnight", 1700007592 /* 2023-11-15T00:19:52 */, -3600, 1700004002,
       "2023-11-14T23:20:02", false},
      {"an hour forward across midnight", 1700003992 /* 2023-11-14T23:19:52 */, 3600, 1700007602,
       "2023-11-15T00:20:02", true},
      // Less than the session: it stays after the row before it.
      {"20 s back", 1699963200 /* 2023-11-14T12:00:00 */, -20, 1699963210, "2023-11-14T12:00:10", true},
  };
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writer.rows.clear();
    lines.clear();
    clock.setSecondsSince1970(c.clockAtStart);
    front.setFrontSilently("code");
    auto tracker = makeTracker();
    tracker->start();
    clock.advanceSeconds(10);
    front.activate("firefox-esr");
    const double startMonotonic = sessionFileJson()["start_monotonic"].get<double>();
    clock.advanceSeconds(3);
    clock.stepWallClock(c.step);
    scheduler.advance(47);  // the mark, a minute after the start
    const auto live = tracker->currentSnapshot();
    EXPECT_DOUBLE_EQ(live.elapsedSeconds, 50);
    EXPECT_EQ(live.switchTime, timePointFromSeconds(c.rowStart));
    const auto marked = sessionFileJson();
    EXPECT_DOUBLE_EQ(marked["start_timestamp"].get<double>(), c.rowStart);
    EXPECT_DOUBLE_EQ(marked["last_seen_monotonic"].get<double>() - startMonotonic, 50);
    clock.advanceSeconds(3);
    front.activate("org.gnome.Nautilus");
    const double storedAt = clock.secondsSince1970();
    ASSERT_EQ(writer.rows.size(), 2u);
    const auto& previous = writer.rows[0];
    const auto& row = writer.rows[1];
    EXPECT_DOUBLE_EQ(row.durationSeconds, 53);
    EXPECT_DOUBLE_EQ(row.sourceTimestamp, c.rowStart);
    EXPECT_EQ(row.startText, c.rowStartText);
    EXPECT_LE(row.sourceTimestamp, storedAt);
    EXPECT_EQ(row.sourceTimestamp >= previous.sourceTimestamp + previous.durationSeconds, c.afterPreviousRow);
    tracker->stop();
    const std::string said = std::string("[ActiveAppTracker] The wall clock was set ") +
                             (c.step > 0 ? "forward" : "back") + " by " + std::to_string(std::llround(std::abs(c.step))) +
                             " s during the session of firefox-esr; the step is not counted, and the session lies "
                             "where the clock now puts it";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1) << "said once";
  }
  setLogSinkForTesting({});
}

// A pid no process can have (above any pid_max), and this test's parent,
// which runs for as long as the test does.
constexpr std::int64_t kDeadPid = 0x7ffffff0;

// Stores what a dead process left, never more than it could have seen: not
// before this boot or its own start, not over what is stored already, not
// past its last sign of life, and never past this boot's start for a writer
// of an earlier boot. The fixture's boot began a day before the clock.
TEST_F(ActiveAppTrackerTest, StartStoresWhatADeadProcessLeftWithinWhatItCouldHaveSeen) {
  const double now = clock.secondsSince1970();
  const double boot = now - 86400;
  const double day = 86400;
  const auto self = SessionFileWriter::current();
  SessionFileWriter dead = self;
  dead.pid = kDeadPid;
  dead.processStart = 100 * 3600;  // an hour into the boot
  const double deadStarted = boot + 3600;
  SessionFileWriter unknownStart = dead;
  unknownStart.processStart = 0;
  SessionFileWriter running = self;
  running.pid = ::getppid();
  running.processStart = 0;  // any process of that number
  SessionFileWriter otherBoot = running;
  otherBoot.bootId = "00000000-0000-0000-0000-000000000000";
  SessionFileWriter noBoot = unknownStart;
  noBoot.bootId.clear();
  SessionFileWriter noBootWithStart = dead;
  noBootWithStart.bootId.clear();
  using Monotonic = std::optional<std::pair<double, double>>;
  struct Case {
    const char* name;
    SessionFileWriter writer;
    double start;
    double lastSeen;
    std::optional<double> lastStoredEnd;
    bool holdsLock;
    double storedStart;  // 0: nothing stored
    double storedEnd;
    // What the log says of it.
    const char* said = "";
    // The file's "boot_id" as JSON text, "" for none at all; unset: the writer's.
    std::optional<std::string> bootIdJson = std::nullopt;
    Monotonic monotonic = std::nullopt;  // start_monotonic, last_seen_monotonic
  };
  const Case cases[] = {
      {"killed", dead, now - 300, now - 40, now - 900, false, now - 300, now - 40},
      {"an earlier boot (its pid is someone else's now)", otherBoot, boot - 600, boot - 100, {}, false,
       boot - 600, boot - 100, "it was written in an earlier boot"},
      // Impossible: nothing of it can be told apart from this boot's time.
      {"another boot's mark 5 s ago", otherBoot, boot - 30 * day, now - 5, {}, false, 0, 0,
       "it names another boot, yet its last sign of life"},
      // Readings of that boot's own clock tell how long it ran there.
      {"an earlier boot's, its wall clock set forward inside it", otherBoot, boot - 3700, boot - 40, {}, false,
       boot - 3700, boot - 3640, "counted the 60 s it ran, not the 3660 s its wall clock moved", std::nullopt,
       Monotonic{{5000, 5060}}},
      {"an earlier boot's, its wall clock set back an hour inside it", otherBoot, boot + 3470, boot - 100, {}, false,
       boot - 130, boot - 100, "counted the 30 s it ran up to its last sign of life", std::nullopt,
       Monotonic{{5000, 5030}}},
      {"a monotonic start of 0 is no reading", otherBoot, boot - 600, boot - 100, {}, false, boot - 600, boot - 100,
       "", std::nullopt, Monotonic{{0, 10}}},
      // A file that names no boot belongs to the boot its mark lies in.
      {"no boot id, its mark in this boot", noBoot, boot - 30 * day, now - 5, {}, false, boot, now - 5,
       "it names no boot; taken for this boot's"},
      {"no boot id at all, its process's start known", noBootWithStart, boot - 30 * day, now - 5, {}, false,
       deadStarted, now - 5, "it names no boot; taken for this boot's", ""},
      {"a numeric boot id", noBoot, boot - 30 * day, now - 5, {}, false, boot, now - 5,
       "its boot_id 12345 names no boot; taken for this boot's", "12345"},
      {"a boot id that is no boot id", noBoot, boot - 30 * day, now - 5, {}, false, boot, now - 5,
       "names no boot; taken for this boot's", R"("boot-1")"},
      {"no boot id, its mark before this boot", noBoot, boot - 600, boot - 100, {}, false, boot - 600, boot - 100,
       "taken for an earlier boot's"},
      {"no boot id, its mark before this boot over a stored session", noBoot, boot - 600, boot - 100, boot - 400,
       false, boot - 400, boot - 100},
      // Its writer tells how long it ran: the wall clock was set an hour
      // forward inside the session.
      {"a wall-clock step inside it", dead, now - 3700, now - 40, {}, false, now - 3700, now - 3640,
       "counted the 60 s it ran, not the 3660 s its wall clock moved", std::nullopt, Monotonic{{9000, 9060}}},
      // Set back: its last sign of life comes before its start, or too
      // soon after it; it ran as long as its monotonic readings say.
      {"its wall clock set back an hour inside it", dead, now + 3530, now - 40, {}, false, now - 70, now - 40,
       "counted the 30 s it ran up to its last sign of life", std::nullopt, Monotonic{{9000, 9030}}},
      {"its wall clock set back by less than it ran", dead, now - 100, now - 40, {}, false, now - 120, now - 40,
       "its wall clock having gone back by 20 s", std::nullopt, Monotonic{{9000, 9080}}},
      {"a start 30 days before its process", dead, boot - 30 * day, now - 40, {}, false, deadStarted, now - 40},
      {"a start before this boot, the process's start unknown", unknownStart, boot - 1000, now - 40, {}, false, boot,
       now - 40},
      {"a start before the end of the last stored session", dead, now - 300, now - 40, now - 200, false, now - 200,
       now - 40},
      {"all of it stored already", dead, now - 300, now - 40, now - 30, false, 0, 0},
      {"its mark was its start", dead, now - 300, now - 300, {}, false, 0, 0},
      {"shorter than the minimum", dead, now - 300, now - 298.5, {}, false, 0, 0},
      {"a mark before the start", dead, now - 300, now - 400, {}, false, 0, 0},
      {"a mark in the future", dead, now - 300, now + 60, {}, false, 0, 0},
      {"no mark (an older file)", dead, now - 300, 0, {}, false, 0, 0},
      {"the writer still runs", running, now - 300, now - 40, {}, false, 0, 0},
      // Holding the lock, no other instance can have written it.
      {"its pid is alive, but this process holds the lock", running, now - 300, now - 40, {}, true, now - 300,
       now - 40},
      {"this process wrote it", self, now - 300, now - 40, {}, true, 0, 0},
  };
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writer.rows.clear();
    writer.lastStoredEnd = c.lastStoredEnd;
    dispatcher.calls.clear();
    lines.clear();
    holdsInstanceLock = c.holdsLock;
    CurrentSessionRecord record{"org.example.Editor", c.start, c.lastSeen, c.writer};
    if (c.monotonic) {
      record.startMonotonic = c.monotonic->first;
      record.lastSeenMonotonic = c.monotonic->second;
    }
    writeCurrentSessionFile(sessionFile, record);
    if (c.bootIdJson) {
      auto json = sessionFileJson();
      json.erase("boot_id");
      if (!c.bootIdJson->empty()) json["boot_id"] = nlohmann::json::parse(*c.bootIdJson);
      writeFile(sessionFile, json.dump());
    }
    front.setFrontSilently("code");
    auto tracker = makeTracker();
    tracker->start();
    if (c.storedStart > 0) {
      ASSERT_EQ(writer.rows.size(), 1u);
      EXPECT_EQ(writer.rows[0].appName, "org.example.Editor");
      EXPECT_DOUBLE_EQ(writer.rows[0].sourceTimestamp, c.storedStart);
      EXPECT_DOUBLE_EQ(writer.rows[0].durationSeconds, c.storedEnd - c.storedStart);
      EXPECT_TRUE(dispatcher.calls.empty()) << "the block rules act only on use as it happens";
      // Said after the fact, with what was cut.
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0].rfind("[ActiveAppTracker] Stored the session left by a process that ended without stopping: "
                               "org.example.Editor, ",
                               0),
                0u)
          << lines[0];
      EXPECT_EQ(lines[0].find("; counted from") != std::string::npos, c.storedStart != c.start && !c.monotonic)
          << lines[0];
    } else {
      EXPECT_TRUE(writer.rows.empty());
    }
    EXPECT_TRUE(!*c.said || std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(c.said) != std::string::npos;
    })) << "the log does not say " << c.said;
    // Replaced by this run's live session.
    EXPECT_EQ(sessionFileJson()["app_name"], "code");
    EXPECT_EQ(sessionFileJson()["pid"], ::getpid());
    tracker->stop();
  }
  // An insert that fails is not reported as stored.
  writer.rows.clear();
  writer.succeed = false;
  lines.clear();
  writeCurrentSessionFile(sessionFile, {"org.example.Editor", now - 300, now - 40, dead});
  makeTracker()->start();
  ASSERT_EQ(writer.rows.size(), 1u);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("[ActiveAppTracker] Could not store the session left by", 0), 0u) << lines[0];
  setLogSinkForTesting({});
  writer.succeed = true;

  // Garbage is replaced and stores nothing.
  writer.rows.clear();
  for (const char* garbage : {"{", "[]", R"({"app_name":"x","start_timestamp":"1"})"}) {
    writeFile(sessionFile, garbage);
    auto tracker = makeTracker();
    tracker->start();
    EXPECT_EQ(sessionFileJson()["app_name"], "code") << garbage;
    tracker->stop();
  }
  EXPECT_TRUE(writer.rows.empty());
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

TEST_F(ActiveAppTrackerTest, SnapshotCarriesSecureInputOfTheFrontWindowsProcess) {
  platform::FakeSecureInputSource perProcess(false, platform::SecureInputDetection::available, true);
  perProcess.setSecure(false, 4100);
  ActiveAppTracker::Dependencies deps;
  deps.frontWindow = &front;
  deps.sessionEvents = &session;
  deps.secureInput = &perProcess;
  deps.clock = &clock;
  deps.usageWriter = &writer;
  deps.blockingDispatcher = &dispatcher;
  deps.currentSessionFile = sessionFile;
  deps.queue = &queue;
  front.setFrontSilently("code", 4100);
  ActiveAppTracker tracker(std::move(deps));
  tracker.start();
  EXPECT_FALSE(tracker.currentSnapshot().secureInput);
  perProcess.setSecure(true, 4100);
  EXPECT_TRUE(tracker.currentSnapshot().secureInput);
  perProcess.setSecure(false, 4100);
  // Focus reports count only for the process they came from: another window
  // of the same application, or one whose process the window system does
  // not tell, is secure.
  front.activate("code", 4200);
  EXPECT_TRUE(tracker.currentSnapshot().secureInput);
  front.activate("xterm");
  EXPECT_TRUE(tracker.currentSnapshot().secureInput);
  front.activate("code", 4100);
  EXPECT_FALSE(tracker.currentSnapshot().secureInput);
  tracker.stop();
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
