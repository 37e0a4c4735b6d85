#include "input/input_tracking_services.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "base/log.h"
#include "input/input_database.h"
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
    return dependencies(capture, secure, dir.path());
  }
  InputEventTracker::Dependencies dependencies(platform::InputCaptureSource& capture, bool secure,
                                               std::filesystem::path folder) {
    InputEventTracker::Dependencies deps;
    deps.environment.preferences = preferences;
    deps.environment.folder = [folder] { return folder; };
    deps.environment.queue = queue;
    deps.environment.calendar = std::make_shared<LocalCalendar>("UTC");
    deps.capture = &capture;
    deps.context = [] { return InputCaptureContext{std::string("org.example.Editor"), true}; };
    deps.secureInput = secure ? &passwordField : &plainField;
    deps.deviceId = [] { return std::string("test-device"); };
    deps.flushDelayMs = 50;
    return deps;
  }

  std::int64_t count(const std::string& sql) { return countIn(dir.path(), sql); }
  static std::int64_t countIn(const std::filesystem::path& folder, const std::string& sql) {
    if (!std::filesystem::exists(folder / "input-tracking.db")) return 0;
    auto db = sql::Database::open(folder / "input-tracking.db", {.mode = sql::OpenMode::ReadOnly});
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
  platform::FakeSecureInputSource plainField{false};
  platform::FakeSecureInputSource passwordField{true};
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
  EXPECT_FALSE(plainField.isStarted());
  ASSERT_TRUE(tracker.start());
  EXPECT_TRUE(plainField.isStarted());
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

// A switch of window told by the capture holds the typing that follows until
// the new window's field is known; what still waits when capture stops is
// written as secure.
TEST_F(ServicesTest, TypingAfterASwitchOfWindowWaitsForItsFieldAndStopsSecure) {
  platform::FakeInputCaptureSource capture;
  InputEventTracker tracker(dependencies(capture, false));
  ASSERT_TRUE(tracker.start());
  capture.key({0, 0, std::string("a")});
  capture.focusWindowChange();
  capture.key({11, 0, std::string("b")});
  EXPECT_EQ(tracker.recorder().heldKeystrokes(), 1u);
  tracker.stop();
  EXPECT_EQ(count("SELECT COUNT(*) FROM keystroke_events"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keystroke_events WHERE char IS NULL AND secure_input = 1 AND key_code = 11"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keystroke_events WHERE char = 'a' AND secure_input = 0"), 1);
}

TEST_F(ServicesTest, WaylandSessionRecordsNothing) {
  platform::FakeInputCaptureSource capture(platform::InputCaptureAvailability::waylandSession);
  InputEventTracker tracker(dependencies(capture, false));
  EXPECT_FALSE(tracker.start());
  EXPECT_EQ(tracker.permission(), platform::InputMonitoringPermission::unavailable);
  EXPECT_FALSE(plainField.isStarted()) << "the accessibility bus is asked only for capture that runs";
  capture.key({0, 0, std::string("a")});
  tracker.stop();
  EXPECT_FALSE(std::filesystem::exists(dir / "input-tracking.db"));
}

TEST_F(ServicesTest, RetentionHoldsWhileCaptureIsOffAndWhatIsPrunedIsCountedFirst) {
  const double now = Clock::system().secondsSince1970();
  const double day = 86400;
  {
    InputEventBatch batch;
    // Typed 20 days ago and never aggregated: past the 14-day retention.
    for (const char* c : {"o", "l", "d", " "}) {
      PendingKeystroke key;
      key.ts = now - 20 * day;
      key.character = std::string(c);
      key.isWordBoundary = std::string(c) == " ";
      batch.keystrokes.push_back(key);
    }
    PendingKeystroke recent;
    recent.ts = now - day;
    batch.keystrokes.push_back(recent);
    for (double age : {10 * day, day}) {  // pointer events keep half as long
      PendingMouseEvent move;
      move.ts = now - age;
      move.x = 40;
      batch.mouseEvents.push_back(move);
    }
    InputServiceEnvironment env{preferences, nullptr, [this] { return dir.path(); }, queue};
    InputDatabase::writeBatch(env.completed().prepareDatabase(), batch, "dev");
  }

  platform::FakeInputCaptureSource capture;
  InputTrackingServices services(dependencies(capture, false));
  services.startPruning();  // a launch with capture switched off
  ASSERT_TRUE(waitUntil([&] { return count("SELECT COUNT(*) FROM keystroke_events") == 1; }));
  EXPECT_EQ(count("SELECT COUNT(*) FROM mouse_events"), 1);
  EXPECT_EQ(count("SELECT SUM(count) FROM typed_words WHERE word = 'old'"), 1) << "counted before it was pruned";
  EXPECT_EQ(count("SELECT SUM(samples) FROM cursor_heatmap_bins"), 2);

  // Switching capture on and off again leaves the pruning running.
  services.start();
  services.stop(InputEventTracker::FlushWait::no);
  EXPECT_FALSE(services.tracker().isRunning());
  EXPECT_FALSE(services.aggregator().isRunning());
  EXPECT_TRUE(services.pruner().isRunning());
}

TEST_F(ServicesTest, QuitDuringALongPruneInterruptsItAndStillWritesWhatWasTyped) {
  const double old = Clock::system().secondsSince1970() - 30 * 86400;
  {
    InputServiceEnvironment env{preferences, nullptr, [this] { return dir.path(); }, queue};
    auto db = sql::Database::open(env.completed().prepareDatabase(), {.mode = sql::OpenMode::ReadWrite});
    auto insert = db.prepare("INSERT INTO keystroke_events (ts, key_code) VALUES (?, 4)");
    insert.bind(1, old).run();
    // Every deleted row costs minutes: a prune as long as a big compaction.
    db.execute("CREATE TABLE slow (n); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3000) "
               "INSERT INTO slow SELECT n FROM c;"
               "CREATE TRIGGER slow_delete BEFORE DELETE ON keystroke_events BEGIN "
               "SELECT COUNT(*) FROM slow a, slow b, slow c; END;");
  }
  platform::FakeInputCaptureSource capture;
  {
    InputTrackingServices services(dependencies(capture, false));
    services.start();  // the due prune starts on the queue
    // It counts the rows first, then holds the write lock while it deletes.
    ASSERT_TRUE(waitUntil([&] {
      if (count("SELECT COUNT(*) FROM input_tracking_meta") == 0) return false;
      auto probe = sql::Database::open(dir / "input-tracking.db", {.mode = sql::OpenMode::ReadWrite, .busyTimeoutMs = 0});
      try {
        sql::Transaction transaction(probe);
        return false;
      } catch (const sql::SqlError& error) {
        return error.isBusy();
      }
    }));
    capture.key({4, 0, std::string("h")});
    services.checkStoredData([](bool) {});  // queued behind the prune
  }  // the quit

  // The prune rolled back; the key press typed before the quit is stored.
  EXPECT_EQ(count("SELECT COUNT(*) FROM keystroke_events WHERE ts < " + std::to_string(old + 86400)), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM keystroke_events"), 2);
  EXPECT_FALSE(preferences->doubleValue(InputTrackingKeys::kLastPruneTimestamp).has_value());
}

// Injects input through XTEST, as a user at the keyboard and mouse would.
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
  void press(std::uint8_t button) { send(XCB_BUTTON_PRESS, button, 0, 0); }
  void release(std::uint8_t button) { send(XCB_BUTTON_RELEASE, button, 0, 0); }
  void click(std::uint8_t button = 1) {
    press(button);
    release(button);
  }

 private:
  void send(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
    xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE, x, y, 0);
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
  }
  xcb_connection_t* m_c;
  xcb_window_t m_root;
};

// A window of another application that takes pointer events, as most do:
// presses on it start the server's implicit grab.
class OtherApplicationWindow {
 public:
  OtherApplicationWindow() : m_c(xcb_connect(nullptr, nullptr)) {
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    const xcb_window_t window = xcb_generate_id(m_c);
    const std::uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, screen->root, 50, 50, 600, 400, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(m_c, window);
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
  }
  ~OtherApplicationWindow() { xcb_disconnect(m_c); }

 private:
  xcb_connection_t* m_c;
};

TEST_F(ServicesTest, PointerInAnotherApplicationsWindowIsStoredAsEachCursorLevelAllows) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under Xvfb";
  OtherApplicationWindow window;
  XTestInjector input;
  using Kinds = std::set<std::int64_t>;
  const std::pair<const char*, Kinds> levels[] = {
      {"heatmap", {MouseEventKind::kMove, MouseEventKind::kDrag}},
      {"heatmapAndClicks",
       {MouseEventKind::kMove, MouseEventKind::kPress, MouseEventKind::kRelease, MouseEventKind::kDrag}},
      {"fullTrail",
       {MouseEventKind::kMove, MouseEventKind::kPress, MouseEventKind::kRelease, MouseEventKind::kScroll,
        MouseEventKind::kDrag}},
      {"off", {}},
  };
  for (const auto& [level, expected] : levels) {
    SCOPED_TRACE(level);
    preferences->setString(InputTrackingKeys::kCursorLevel, level);
    const auto folder = dir / level;
    std::filesystem::create_directories(folder);
    platform::XInputCaptureSource capture;
    InputEventTracker tracker(dependencies(capture, false, folder));
    ASSERT_TRUE(tracker.start());
    for (int i = 0; i < 3; ++i) {  // moves, thinned to one per 50 ms
      input.moveTo(static_cast<std::int16_t>(150 + 40 * i), 150);
      QThread::msleep(70);
    }
    // At a hand's pace: a press is placed where the server has the pointer
    // when the capture thread asks, so it must not have moved on yet.
    const auto act = [](auto action) {
      action();
      QThread::msleep(20);
    };
    act([&] { input.click(); });
    act([&] { input.press(1); });  // a drag
    for (int i = 1; i <= 3; ++i) {
      act([&] { input.moveTo(static_cast<std::int16_t>(230 + 20 * i), static_cast<std::int16_t>(150 + 10 * i)); });
    }
    act([&] { input.release(1); });
    input.click(4);  // one notch of the wheel, up
    auto stored = [&] {
      Kinds kinds;
      try {
        auto db = sql::Database::open(folder / "input-tracking.db", {.mode = sql::OpenMode::ReadOnly});
        auto s = db.prepare("SELECT DISTINCT kind FROM mouse_events");
        while (s.step()) kinds.insert(s.columnInt64(0));
      } catch (const sql::SqlError&) {
        // Not written yet.
      }
      return kinds;
    };
    if (!expected.empty()) {
      // Written by the timed flush, while capture runs.
      EXPECT_TRUE(waitUntil([&] { return stored() == expected; })) << ::testing::PrintToString(stored());
    }
    tracker.stop();
    EXPECT_EQ(stored(), expected);
    if (expected.count(MouseEventKind::kScroll)) {
      EXPECT_EQ(countIn(folder, "SELECT COUNT(*) FROM mouse_events WHERE kind = 3 AND scroll_dy = 1 AND scroll_dx = 0"),
                1);
    }
    if (expected.count(MouseEventKind::kPress)) {
      EXPECT_EQ(countIn(folder, "SELECT COUNT(*) FROM mouse_events WHERE kind = 1 AND button = 1 AND x = 230 AND "
                                "y = 150 AND screen_id = 0"),
                2);
      EXPECT_EQ(countIn(folder, "SELECT COUNT(*) FROM mouse_events WHERE kind = 2 AND x = 290 AND y = 180"), 1);
    }
    if (expected.count(MouseEventKind::kDrag)) {
      EXPECT_EQ(countIn(folder, "SELECT COUNT(*) FROM mouse_events WHERE kind = 4"), 3) << "every step of the drag";
    }
  }
}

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
  // Written within the flush delay: every key press and the click's release,
  // the last event sent (a busy machine may thin the moves further).
  ASSERT_TRUE(waitUntil([&] {
    try {
      return count("SELECT (SELECT COUNT(*) FROM keystroke_events) = 4 AND EXISTS (SELECT 1 FROM mouse_events "
                   "WHERE kind = " + std::to_string(MouseEventKind::kRelease) + ")") == 1;
    } catch (const sql::SqlError&) {
      return false;  // the file is there before its tables: the due prune at start creates it
    }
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
