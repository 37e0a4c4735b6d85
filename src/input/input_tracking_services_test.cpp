#include "input/input_tracking_services.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/log.h"
#include "input/input_statistics_queries.h"
#include "platform/input_capture/linux/xinput_capture_source.h"
#include "sql/database.h"
#include "store/local_calendar.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::waitUntil;

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() {
    preferences->setString(InputTrackingKeys::kKeystrokeLevel, "fullContent");
    preferences->setString(InputTrackingKeys::kCursorLevel, "heatmapAndClicks");
  }

  InputEventTracker::Dependencies dependencies(platform::InputCaptureSource& capture, bool secure) {
    InputEventTracker::Dependencies deps;
    deps.environment.preferences = preferences;
    deps.environment.folder = [this] { return dir.path(); };
    deps.environment.queue = queue;
    deps.environment.calendar = std::make_shared<LocalCalendar>("UTC");
    deps.capture = &capture;
    deps.context = [secure] { return InputCaptureContext{std::string("org.example.Editor"), secure, true}; };
    deps.deviceId = [] { return std::string("test-device"); };
    deps.flushDelayMs = 50;
    return deps;
  }

  std::int64_t count(const std::string& sql) {
    auto db = sql::Database::open(dir / "input-tracking.db", {.mode = sql::OpenMode::ReadOnly});
    auto s = db.prepare(sql);
    return s.step() ? s.columnInt64(0) : -1;
  }

  InputStatisticsQueries queries() {
    return InputStatisticsQueries({[this] { return dir.path(); }, std::make_shared<LocalCalendar>("UTC"),
                                   preferences.get()});
  }

  testing::TempDir dir;
  std::shared_ptr<PreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(QStringLiteral("kelvra.input-event-flush"));
};

TEST_F(ServicesTest, AFailedFlushKeepsTheBatchAndTheRetryWritesItOnce) {
  std::vector<std::string> logs;
  std::mutex logMutex;
  setLogSinkForTesting([&](LogLevel, const std::string& line) {
    std::lock_guard lock(logMutex);
    logs.push_back(line);
  });
  platform::FakeInputCaptureSource capture;
  InputEventTracker tracker(dependencies(capture, false));
  InputServiceEnvironment env = InputServiceEnvironment{preferences, nullptr, [this] { return dir.path(); }, queue}
                                    .completed();
  sql::Database::open(env.prepareDatabase(), {.mode = sql::OpenMode::ReadWrite})
      .execute("CREATE TRIGGER fault BEFORE INSERT ON keystroke_events BEGIN SELECT RAISE(ABORT, 'injected'); END;");

  ASSERT_TRUE(tracker.start());
  for (const char* c : {"h", "i"}) capture.key({0, 0, std::string(c)});
  capture.pointer({1, 1, 10, 10, 0});
  // Several flushes fail; the batch stays buffered.
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(logMutex);
    return !logs.empty();
  }));
  QThread::msleep(200);
  QCoreApplication::processEvents();
  EXPECT_EQ(count("SELECT COUNT(*) FROM mouse_events"), 0);

  sql::Database::open(dir / "input-tracking.db", {.mode = sql::OpenMode::ReadWrite}).execute("DROP TRIGGER fault");
  ASSERT_TRUE(waitUntil([&] { return count("SELECT COUNT(*) FROM keystroke_events") == 2; }));
  capture.key({49, 0, std::string(" ")});
  tracker.stop();  // writes what is buffered before returning
  EXPECT_EQ(count("SELECT COUNT(*) FROM keystroke_events"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM mouse_events"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keystroke_events WHERE bundle_id = 'org.example.Editor' "
                  "AND device_id = 'test-device'"),
            3);
  setLogSinkForTesting({});
  int flushErrors = 0;
  for (const auto& line : logs) flushErrors += line.find("[InputEventTracker] flush error: ") == 0;
  EXPECT_EQ(flushErrors, 1) << "logged once while the failure lasts";
}

TEST_F(ServicesTest, PauseStopsRecordingAndPersists) {
  platform::FakeInputCaptureSource capture;
  InputEventTracker tracker(dependencies(capture, false));
  ASSERT_TRUE(tracker.start());
  int signals = 0;
  QObject::connect(&tracker, &InputEventTracker::inputEventTrackerDidChangePauseState, [&] { ++signals; });
  tracker.pause();
  EXPECT_TRUE(preferences->doubleValue(InputTrackingKeys::kPausedUntil).has_value());
  capture.key({0, 0, std::string("a")});
  EXPECT_EQ(tracker.recorder().bufferedKeystrokes(), 0u);
  tracker.resume();
  EXPECT_FALSE(preferences->contains(InputTrackingKeys::kPausedUntil));
  capture.key({0, 0, std::string("a")});
  EXPECT_EQ(tracker.recorder().bufferedKeystrokes(), 1u);
  EXPECT_TRUE(waitUntil([&] { return signals == 2; }));
  tracker.stop();
}

TEST_F(ServicesTest, WaylandSessionRecordsNothing) {
  platform::FakeInputCaptureSource capture(platform::InputCaptureAvailability::waylandSession);
  InputEventTracker tracker(dependencies(capture, false));
  EXPECT_FALSE(tracker.start());
  EXPECT_EQ(tracker.permission(), platform::InputMonitoringPermission::unavailable);
  capture.key({0, 0, std::string("a")});
  tracker.stop();
  EXPECT_FALSE(std::filesystem::exists(dir / "input-tracking.db"));
}

// Injects input through XTEST, as a user at the keyboard would.
class XTestInjector {
 public:
  XTestInjector() : m_c(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
  }
  ~XTestInjector() { xcb_disconnect(m_c); }
  void key(std::uint8_t keycode) {
    send(XCB_KEY_PRESS, keycode, 0, 0);
    send(XCB_KEY_RELEASE, keycode, 0, 0);
  }
  void moveTo(std::int16_t x, std::int16_t y) { send(XCB_MOTION_NOTIFY, 0, x, y); }
  void click() {
    send(XCB_BUTTON_PRESS, 1, 0, 0);
    send(XCB_BUTTON_RELEASE, 1, 0, 0);
  }

 private:
  void send(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
    xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE, x, y, 0);
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
  }
  xcb_connection_t* m_c;
  xcb_window_t m_root;
};

TEST_F(ServicesTest, TypingAndMovingOnAnX11DesktopIsCountedWithoutCharactersWhenSecureInputIsUnknown) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under Xvfb";
  platform::XInputCaptureSource capture;
  // The secure-input layer cannot tell here, so it reports secure.
  InputTrackingServices services(dependencies(capture, /*secure=*/true));
  services.start();
  ASSERT_TRUE(services.tracker().isRunning());

  XTestInjector input;
  for (std::uint8_t keycode : {38, 38, 39, 36}) input.key(keycode);  // a a s Return
  for (int i = 0; i < 4; ++i) {
    input.moveTo(static_cast<std::int16_t>(100 + 40 * i), 100);
    QThread::msleep(70);
  }
  input.click();
  ASSERT_TRUE(waitUntil([&] {
    return services.tracker().recorder().bufferedKeystrokes() + services.tracker().recorder().bufferedMouseEvents() >= 10 ||
           (std::filesystem::exists(dir / "input-tracking.db") &&
            count("SELECT (SELECT COUNT(*) FROM keystroke_events) + (SELECT COUNT(*) FROM mouse_events)") +
                    static_cast<std::int64_t>(services.tracker().recorder().bufferedKeystrokes() +
                                              services.tracker().recorder().bufferedMouseEvents()) >=
                10);
  }));
  services.stop();
  ASSERT_TRUE(services.aggregator().runOnce());

  auto q = queries();
  const Date from = dateFromSeconds(0);
  const Date to = dateFromSeconds(4e9);
  auto keys = q.fetchTopKeyCodes(from, to, 10);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].label, "A");
  EXPECT_EQ(keys[0].count, 2);
  for (const auto& event : q.fetchRawKeystrokeEvents(from, to, 10)) {
    EXPECT_FALSE(event.character);
    EXPECT_TRUE(event.secureInput);
    EXPECT_EQ(event.bundleID, "org.example.Editor");
  }
  EXPECT_TRUE(q.fetchTopTypedWords(from, to, std::nullopt, 10).empty());
  EXPECT_FALSE(q.fetchCursorHeatmapBins(from, to, std::nullopt, std::nullopt).empty());
  auto clicks = q.fetchClickLocations(from, to, std::nullopt, std::nullopt, 10);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].x, 220);
  EXPECT_EQ(q.fetchInputScreenIDs(from, to), std::vector<int>{0});
}

}  // namespace
}  // namespace kelvra
