#include <unistd.h>

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <mutex>
#include <nlohmann/json.hpp>

#include "base/log.h"
#include "categories/category_mapping_store.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/fake/fake_front_window_source.h"
#include "platform/front_window/linux/gnome_shell_front_window_source.h"
#include "platform/front_window/linux/xcb_front_window_source.h"
#include "platform/secure_input/secure_input_source.h"
#include "platform/session/fake/fake_session_event_source.h"
#include "platform/session/linux/logind_session_event_source.h"
#include "platform/session/linux/logind_sleep_inhibitor.h"
#include "platform/testing/dbus_mock_process.h"
#include "platform/testing/fake_gnome_shell.h"
#include "platform/testing/xcb_window_manager_stub.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"
#include "tracking/active_app_tracker.h"
#include "tracking/current_session_file.h"
#include "tracking/screen_time_store_binding.h"
#include "tracking/tracking_services.h"

namespace kelvra {
namespace {

using platform::testing::DbusMockProcess;
using platform::testing::FakeGnomeShell;
using platform::testing::ShellFocus;
using platform::testing::XcbWindowManagerStub;

class LockedRecorder final : public UsageRowWriting {
 public:
  bool insertUsageRow(const RecordedSession& session) override {
    std::lock_guard lock(mutex);
    rows.push_back(session);
    return true;
  }
  std::vector<RecordedSession> snapshot() {
    std::lock_guard lock(mutex);
    return rows;
  }
  std::mutex mutex;
  std::vector<RecordedSession> rows;
};

struct World {
  kelvra::testing::TempDir dir;
  ManualClock clock{1'750'000'000.0};
  platform::FakeAppRegistry apps{{{"firefox-esr", "Firefox ESR", "firefox-esr", {"Network"}, "Firefox-esr", ""},
                                  {"org.gnome.Nautilus", "Files", "", {}, "", ""}}};
  platform::FakeSecureInputSource secure;
  LockedRecorder writer;
  NullAppBlockingEventDispatcher dispatcher;
  SerialWorkQueue queue{"kelvra.active-app-tracker"};

  ActiveAppTracker::Dependencies dependencies(platform::FrontWindowSource& front,
                                              platform::SessionEventSource& session,
                                              UsageRowWriting* usageWriter = nullptr) {
    ActiveAppTracker::Dependencies deps;
    deps.frontWindow = &front;
    deps.sessionEvents = &session;
    deps.secureInput = &secure;
    deps.clock = &clock;
    deps.usageWriter = usageWriter ? usageWriter : &writer;
    deps.blockingDispatcher = &dispatcher;
    deps.deviceId = [] { return std::string("device"); };
    deps.currentSessionFile = dir / "kelvra/current_session.json";
    deps.queue = &queue;
    return deps;
  }
};

TEST(TrackingIntegration, WindowSwitchesUnderXvfbBecomeUsageRows) {
  World world;
  platform::XcbFrontWindowSource front(world.apps);
  ASSERT_TRUE(front.isAvailable());
  platform::FakeSessionEventSource session;
  XcbWindowManagerStub wm;
  const auto browser = wm.createWindow("Navigator", "Firefox-esr");
  const auto files = wm.createWindow("org.gnome.Nautilus", "Org.gnome.Nautilus");
  wm.setStringProperty(files, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.gnome.Nautilus");
  const auto terminal = wm.createWindow("xterm", "XTerm");
  wm.activate(browser);

  const auto folder = world.dir / "kelvra";
  ScreenTimeUsageRowWriter database([folder] {
    std::filesystem::create_directories(folder);
    return folder;
  });
  ActiveAppTracker tracker(world.dependencies(front, session, &database));
  QSignalSpy recorded(&tracker, &ActiveAppTracker::activeAppTrackerDidRecordSession);
  tracker.start();
  EXPECT_EQ(tracker.currentSnapshot().bundleID, "firefox-esr");

  auto switchTo = [&](uint32_t window, const char* expected) {
    wm.activate(window);
    return QTest::qWaitFor([&] { return tracker.currentSnapshot().bundleID == expected; }, 5000);
  };
  world.clock.advanceSeconds(4);
  ASSERT_TRUE(switchTo(files, "org.gnome.Nautilus"));
  world.clock.advanceSeconds(6);
  ASSERT_TRUE(switchTo(terminal, "XTerm"));
  world.clock.advanceSeconds(1);
  ASSERT_TRUE(switchTo(browser, "firefox-esr"));  // 1 s of the terminal: dropped
  world.clock.advanceSeconds(3);
  tracker.stop();

  ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.count() == 3; }, 5000));
  auto db = sql::Database::open(folder / "screentime.db");
  auto rows = db.prepare(
      "SELECT app_name, duration_seconds, start_time, stream_type, source_timestamp, device_id, metadata_hash "
      "FROM usage ORDER BY source_timestamp");
  struct Expected {
    const char* app;
    double seconds;
    const char* start;
    double timestamp;
  };
  const Expected expected[] = {{"firefox-esr", 4, "2025-06-15T15:06:40", 1'750'000'000},
                               {"org.gnome.Nautilus", 6, "2025-06-15T15:06:44", 1'750'000'004},
                               {"firefox-esr", 3, "2025-06-15T15:06:51", 1'750'000'011}};
  for (const auto& row : expected) {
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.columnText(0), row.app);
    EXPECT_DOUBLE_EQ(rows.columnDouble(1), row.seconds);
    EXPECT_EQ(rows.columnText(2), row.start);
    EXPECT_EQ(rows.columnText(3), "app_usage");
    EXPECT_DOUBLE_EQ(rows.columnDouble(4), row.timestamp);
    EXPECT_EQ(rows.columnText(5), "device");
    EXPECT_EQ(rows.columnText(6), "direct_observation");
  }
  EXPECT_FALSE(rows.step());
  EXPECT_FALSE(std::filesystem::exists(world.dir / "kelvra/current_session.json"));
}

// How many sleep delays `who` holds, as logind lists them; -1 when it cannot say.
int sleepDelaysHeldBy(const QString& who) {
  auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                             QStringLiteral("/org/freedesktop/login1"),
                                             QStringLiteral("org.freedesktop.login1.Manager"),
                                             QStringLiteral("ListInhibitors"));
  const auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
  const auto list = reply.arguments().first().value<QDBusArgument>();
  int count = 0;
  list.beginArray();
  while (!list.atEnd()) {
    QString what, by, why, mode;
    uint uid = 0, pid = 0;
    list.beginStructure();
    list >> what >> by >> why >> mode >> uid >> pid;
    list.endStructure();
    if (what == QStringLiteral("sleep") && by == who && mode == QStringLiteral("delay")) ++count;
  }
  list.endArray();
  return count;
}

// Sleep through logind on a private bus. While tracking, a delay on sleep is
// held; at PrepareForSleep(true) it is let go only once the open session is
// stored, so a process that handles the signal late (a busy main thread)
// still ends the session before the machine sleeps, and it is taken again
// at the wake. A process frozen past logind's patience handles the signal
// after the machine slept: that sleep is left out too.
TEST(TrackingIntegration, SleepWaitsForTheOpenSessionAndIsNeverStored) {
  DbusMockProcess logind(QStringLiteral("org.freedesktop.login1"), {QStringLiteral("-t"), QStringLiteral("logind")});
  ASSERT_TRUE(logind.isRunning()) << logind.errorText().toStdString();
  World world;
  platform::XcbFrontWindowSource front(world.apps);
  ASSERT_TRUE(front.isAvailable());
  XcbWindowManagerStub wm;
  const auto browser = wm.createWindow("Navigator", "Firefox-esr");
  wm.activate(browser);
  auto bus = QDBusConnection::sessionBus();
  platform::LogindSessionEventSource session(bus, bus, QStringLiteral("none"));
  platform::LogindSleepInhibitor inhibitor(bus, QStringLiteral("Kelvra"), QStringLiteral("test"));
  double suspended = 0;  // read and changed on this thread only
  auto deps = world.dependencies(front, session);
  deps.sleepInhibitor = &inhibitor;
  deps.suspendedSeconds = [&] { return suspended; };
  const auto sessionFile = deps.currentSessionFile;
  ActiveAppTracker tracker(std::move(deps));
  const QString kelvra = QStringLiteral("Kelvra");
  tracker.start();
  ASSERT_TRUE(kelvra::testing::waitUntil([&] { return sleepDelaysHeldBy(kelvra) == 1; }))
      << "no delay on sleep while tracking";

  const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
  const QString path = QStringLiteral("/org/freedesktop/login1");
  auto prepareForSleep = [&](bool start) {
    return logind.emitSignal(path, manager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {start});
  };
  // Each sleep as logind runs it: the signal, then the sleep once no delay
  // is held (or logind stops waiting), then the wake.
  std::vector<std::pair<double, double>> asleep;
  auto wake = [&] {
    asleep.back().second = world.clock.secondsSince1970();
    ASSERT_TRUE(prepareForSleep(false));
    ASSERT_TRUE(kelvra::testing::waitUntil(
        [&] { return tracker.currentSnapshot().isScreenActive && sleepDelaysHeldBy(kelvra) == 1; }))
        << "the delay is not taken again at the wake";
    EXPECT_EQ(tracker.currentSnapshot().bundleID, "firefox-esr");
    EXPECT_EQ(tracker.currentSnapshot().switchTime, world.clock.now());
  };

  // 1. The signal waits 5 s before it is handled; logind waits with it.
  world.clock.advanceSeconds(20);
  ASSERT_TRUE(prepareForSleep(true));
  world.clock.advanceSeconds(5);
  ASSERT_TRUE(kelvra::testing::waitUntil([&] { return sleepDelaysHeldBy(kelvra) == 0; }))
      << "the delay on sleep is never let go";
  // Let go only after the session was stored.
  ASSERT_EQ(world.writer.snapshot().size(), 1u);
  EXPECT_DOUBLE_EQ(world.writer.snapshot()[0].durationSeconds, 25);
  EXPECT_FALSE(std::filesystem::exists(sessionFile));
  asleep.emplace_back(world.clock.secondsSince1970(), 0);
  world.clock.advanceSeconds(3600);
  suspended += 3600;
  wake();

  // 2. Frozen past logind's patience: the machine slept an hour before the
  // signal was handled.
  world.clock.advanceSeconds(30);
  ASSERT_TRUE(prepareForSleep(true));
  asleep.emplace_back(world.clock.secondsSince1970(), 0);
  world.clock.advanceSeconds(3600);
  suspended += 3600;
  ASSERT_TRUE(kelvra::testing::waitUntil([&] { return sleepDelaysHeldBy(kelvra) == 0; }));
  wake();

  world.clock.advanceSeconds(7);
  tracker.stop();
  EXPECT_TRUE(kelvra::testing::waitUntil([&] { return sleepDelaysHeldBy(kelvra) == 0; }))
      << "a stopped tracker still delays sleep";
  const auto rows = world.writer.snapshot();
  ASSERT_EQ(rows.size(), 3u);
  const double durations[] = {25, 30, 7};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_DOUBLE_EQ(rows[i].durationSeconds, durations[i]) << i;
    const double start = rows[i].sourceTimestamp;
    const double end = start + rows[i].durationSeconds;
    for (const auto& [from, until] : asleep) {
      EXPECT_TRUE(end <= from || start >= until)
          << "a row from " << start << " to " << end << " covers the sleep from " << from << " to " << until;
    }
  }
}

const ShellFocus kFiles{QStringLiteral("org.gnome.Nautilus.desktop"),
                        QStringLiteral("org.gnome.Nautilus"), QStringLiteral("org.gnome.Nautilus"),
                        QStringLiteral("Home"), 0};
const ShellFocus kFirefox{QStringLiteral("firefox-esr.desktop"), QStringLiteral("firefox-esr"),
                          QStringLiteral("Navigator"), QStringLiteral("Page"), 0};

// GNOME: our extension switched off by the user, or by GNOME at the lock
// screen, stores nothing for the last app; back on, the window in front.
TEST(TrackingIntegration, GnomeExtensionOffStoresNothing) {
  int index = 0;
  for (const auto release : {FakeGnomeShell::Release::gnome43, FakeGnomeShell::Release::gnome45}) {
    SCOPED_TRACE(release == FakeGnomeShell::Release::gnome43 ? "GNOME 43" : "GNOME 45+");
    FakeGnomeShell shell(QStringLiteral("tracked-shell-%1").arg(++index));
    shell.focus(kFiles);
    shell.enableExtension(release);
    World world;
    // The fake shell runs in this process, which plays the compositor too.
    platform::GnomeShellFrontWindowSource front(world.apps, QDBusConnection::sessionBus(), nullptr,
                                                [] { return std::optional<qint64>(::getpid()); });
    ASSERT_TRUE(kelvra::testing::waitUntil(
        [&] { return front.frontmostApplication() == "org.gnome.Nautilus"; }));
    platform::FakeSessionEventSource session;
    ActiveAppTracker tracker(world.dependencies(front, session));
    tracker.start();
    EXPECT_EQ(tracker.currentSnapshot().bundleID, "org.gnome.Nautilus");

    // Switched off (the user, or the lock screen): the session ends then.
    world.clock.advanceSeconds(5);
    shell.disableExtension(release);
    ASSERT_TRUE(kelvra::testing::waitUntil([&] { return !tracker.currentSnapshot().bundleID; }));
    ASSERT_TRUE(world.queue.waitForIdle(5000));
    EXPECT_FALSE(std::filesystem::exists(world.dir / "kelvra/current_session.json"));

    // Ten seconds off, while another window comes to the front.
    world.clock.advanceSeconds(10);
    shell.focus(kFirefox);
    kelvra::testing::pumpFor(100);
    EXPECT_FALSE(tracker.currentSnapshot().bundleID);

    // Back on (the user, or the unlock): the window in front from then on.
    shell.enableExtension(release);
    ASSERT_TRUE(kelvra::testing::waitUntil(
        [&] { return tracker.currentSnapshot().bundleID == "firefox-esr"; }));
    EXPECT_EQ(tracker.currentSnapshot().switchTime, world.clock.now());
    world.clock.advanceSeconds(3);
    tracker.stop();

    const auto rows = world.writer.snapshot();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].appName, "org.gnome.Nautilus");
    EXPECT_DOUBLE_EQ(rows[0].durationSeconds, 5);
    EXPECT_EQ(rows[1].appName, "firefox-esr");
    EXPECT_DOUBLE_EQ(rows[1].durationSeconds, 3);
    EXPECT_DOUBLE_EQ(rows[1].sourceTimestamp, 1'750'000'015.0);
  }
}

// A real day's sleep, lock and lid through logind on a private bus, the
// real session source, the tracker and screentime.db: no stored second may
// fall in a locked or sleeping stretch, and every other second is stored.
TEST(TrackingIntegration, LogindSequencesStoreNoLockedOrSleepingTime) {
  DbusMockProcess logind(QStringLiteral("org.freedesktop.login1"),
                         {QStringLiteral("-t"), QStringLiteral("logind")});
  ASSERT_TRUE(logind.isRunning()) << logind.errorText().toStdString();
  ASSERT_TRUE(logind.callMock(
      QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
      {QStringLiteral("c1"), QStringLiteral("seat0"), 1000u, QStringLiteral("tester"), true}))
      << logind.errorText().toStdString();
  std::mutex mutex;
  size_t sessionLines = 0;
  setLogSinkForTesting([&](LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    if (line.rfind("[SessionEvents] ", 0) == 0 && line.find(" from ") != std::string::npos)
      ++sessionLines;
  });
  World world;
  platform::FakeFrontWindowSource front;
  front.setFrontSilently("firefox-esr");
  auto bus = QDBusConnection::sessionBus();
  platform::LogindSessionEventSource session(bus, bus, QStringLiteral("c1"));
  const QString sessionPath = session.sessionPath();
  const auto folder = world.dir / "kelvra";
  ScreenTimeUsageRowWriter database([folder] {
    std::filesystem::create_directories(folder);
    return folder;
  });
  ActiveAppTracker tracker(world.dependencies(front, session, &database));
  tracker.start();

  const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
  const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
  // Each signal is handled before the clock moves on.
  size_t sent = 0;
  auto handled = [&](bool ok) {
    ASSERT_TRUE(ok) << logind.errorText().toStdString();
    ++sent;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          std::lock_guard lock(mutex);
          return sessionLines >= sent;
        },
        10'000));
  };
  auto sleep = [&](bool start) {
    handled(logind.emitSignal(QStringLiteral("/org/freedesktop/login1"), manager,
                              QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {start}));
  };
  auto sessionSignal = [&](const char* name) {
    handled(
        logind.emitSignal(sessionPath, sessionInterface, QString::fromLatin1(name), QString(), {}));
  };
  auto lockedHint = [&](bool locked) {
    handled(
        logind.callMock(sessionPath, QStringLiteral("UpdateProperties"),
                        {sessionInterface, QVariantMap{{QStringLiteral("LockedHint"), locked}}}));
  };
  std::vector<std::pair<double, double>> paused;
  auto pauseFrom = [&] { paused.emplace_back(world.clock.secondsSince1970(), 0); };
  auto pauseUntil = [&] { paused.back().second = world.clock.secondsSince1970(); };

  world.clock.advanceSeconds(20);
  // Sleep and wake.
  pauseFrom();
  sleep(true);
  world.clock.advanceSeconds(3600);
  sleep(false);
  pauseUntil();
  world.clock.advanceSeconds(20);
  // Lock and Unlock.
  pauseFrom();
  sessionSignal("Lock");
  world.clock.advanceSeconds(300);
  sessionSignal("Unlock");
  pauseUntil();
  world.clock.advanceSeconds(20);
  // The lid: locked before the suspend, woken on the lock screen, 8 s of
  // typing the password, and an unlock that sends only LockedHint=false.
  pauseFrom();
  sessionSignal("Lock");
  lockedHint(true);
  sleep(true);
  world.clock.advanceSeconds(3600);
  sleep(false);
  EXPECT_FALSE(tracker.currentSnapshot().isScreenActive)
      << "the wake came while the lock screen was up";
  world.clock.advanceSeconds(8);
  lockedHint(false);
  pauseUntil();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.currentSnapshot().isScreenActive; }, 10'000));
  world.clock.advanceSeconds(20);
  tracker.stop();
  setLogSinkForTesting({});

  auto db = sql::Database::open(folder / "screentime.db");
  auto rows =
      db.prepare("SELECT source_timestamp, duration_seconds FROM usage ORDER BY source_timestamp");
  double stored = 0;
  while (rows.step()) {
    const double start = rows.columnDouble(0);
    const double end = start + rows.columnDouble(1);
    stored += end - start;
    for (const auto& [from, until] : paused) {
      EXPECT_TRUE(end <= from || start >= until)
          << "a row from " << start << " to " << end << " covers the pause from " << from << " to "
          << until;
    }
  }
  EXPECT_DOUBLE_EQ(stored, 4 * 20.0);
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(TrackingIntegration, LiveServicesStartAndStop) {
  platform::testing::XcbWindowManagerStub wm;
  const auto window = wm.createWindow("xterm", "XTerm");
  wm.activate(window);

  SQLiteScreenTimeDataService::Dependencies deps;
  deps.categories = std::make_shared<CategoryMappingStoreSource>();
  TrackingServices services({std::make_shared<SQLiteScreenTimeDataService>(std::nullopt, deps), nullptr, nullptr});
  services.start();
  EXPECT_EQ(services.tracker().currentSnapshot().bundleID, "XTerm");
  EXPECT_TRUE(services.tracker().currentSnapshot().secureInput) << "nothing has been focused yet: fail closed";
  ASSERT_TRUE(QTest::qWaitFor([] { return std::filesystem::exists(currentSessionFilePath()); }, 5000));
  services.stop();
  EXPECT_FALSE(std::filesystem::exists(currentSessionFilePath()));
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(TrackingIntegration, SnapshotFileFromStoredSessions) {
  // A session from 10:30 to 12:00 (TZ=UTC) lands in two roll-up hours; the
  // snapshot must count both.
  ScreenTimeUsageRowWriter usage;
  RecordedSession session;
  session.appName = "org.example.Snapshot";
  session.startText = "2025-06-15T10:30:00";
  session.sourceTimestamp = 1'749'983'400.0;
  session.start = timePointFromSeconds(session.sourceTimestamp);
  session.durationSeconds = 5400;
  session.deviceId = "device";
  ASSERT_TRUE(usage.insertUsageRow(session));

  ManualClock clock(1'750'000'000.0);  // 15:06:40 the same day
  ManualScheduler scheduler(clock);
  ScreenTimeAutoSaveWriter::Dependencies deps;
  deps.scheduler = &scheduler;
  deps.clock = &clock;
  deps.prepareDatabase = prepareScreenTimeDatabase;
  deps.canonicalDatabasePath = canonicalScreenTimeDatabasePath;
  deps.snapshotFile = screenTimeSnapshotFilePath();
  deps.trackerState = [&] {
    return CurrentAppSnapshot{"org.example.Live", clock.now() - std::chrono::seconds(60), false, true, 60};
  };
  deps.runInBackground = [](std::function<void()> work, std::function<void()> done) {
    work();
    done();
  };
  ScreenTimeAutoSaveWriter writer(std::move(deps));
  SQLiteScreenTimeDataService::Dependencies serviceDeps;
  serviceDeps.categories = std::make_shared<CategoryMappingStoreSource>();
  writer.start(std::make_shared<DataServiceSnapshotSource>(
      std::make_shared<SQLiteScreenTimeDataService>(std::nullopt, serviceDeps)));
  scheduler.advance(29);
  ASSERT_FALSE(std::filesystem::exists(screenTimeSnapshotFilePath()));
  scheduler.advance(1);
  ASSERT_TRUE(std::filesystem::exists(screenTimeSnapshotFilePath()));
  writer.stop();

  const auto json = nlohmann::json::parse(kelvra::testing::readFile(screenTimeSnapshotFilePath()));
  EXPECT_EQ(json["canonical_database_path"], (HistoryStore::applicationSupportDirectory() / "screentime.db").string());
  ASSERT_EQ(json["days"].size(), 365u);
  const auto& today = json["days"][364];
  EXPECT_EQ(today["date"], "2025-06-15");
  EXPECT_NEAR(today["hours"][10]["total_seconds"].get<double>(), 1800, 0.01);  // roll-ups use julianday
  EXPECT_NEAR(today["hours"][11]["total_seconds"].get<double>(), 3600, 0.01);
  EXPECT_DOUBLE_EQ(today["hours"][15]["total_seconds"].get<double>(), 60);  // the running session
  ASSERT_EQ(today["apps"].size(), 2u);
  EXPECT_EQ(today["apps"][0]["app_name"], "org.example.Snapshot");
  EXPECT_NEAR(today["apps"][0]["total_seconds"].get<double>(), 5400, 0.01);
  EXPECT_EQ(today["apps"][0]["session_count"], 1);
  EXPECT_EQ(today["session_count"], 2);
}

}  // namespace
}  // namespace kelvra
