#include "input/input_tracking_control.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "input/input_tracking_services.h"
#include "sql/database.h"
#include "store/local_calendar.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::waitUntil;

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() {
    preferences->setString(InputTrackingKeys::kKeystrokeLevel, "perKey");
    preferences->setString(InputTrackingKeys::kCursorLevel, "heatmap");
    InputEventTracker::Dependencies deps;
    deps.environment.preferences = preferences;
    deps.environment.folder = [this] { return dir.path(); };
    deps.environment.queue = queue;
    deps.environment.calendar = std::make_shared<LocalCalendar>("UTC");
    deps.capture = &capture;
    deps.context = [] {
      return InputCaptureContext{std::string("org.example.Editor"), true};
    };
    deps.deviceId = [] { return std::string("test-device"); };
    deps.flushDelayMs = 50;
    services.emplace(std::move(deps));
  }
  ~ControlTest() override { services.reset(); }

  // -1 while the database is still being made.
  std::int64_t keystrokes() {
    if (!std::filesystem::exists(dir / "input-tracking.db")) return 0;
    try {
      auto db = sql::Database::open(dir / "input-tracking.db", {.mode = sql::OpenMode::ReadOnly});
      auto s = db.prepare("SELECT COUNT(*) FROM keystroke_events");
      return s.step() ? s.columnInt64(0) : -1;
    } catch (const std::exception&) {
      return -1;
    }
  }

  testing::TempDir dir;
  std::shared_ptr<PreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<SerialQueue> queue =
      std::make_shared<SerialQueue>(QStringLiteral("kelvra.input-event-flush"));
  platform::FakeInputCaptureSource capture;
  std::optional<InputTrackingServices> services;
};

TEST_F(ControlTest, StartsAllThreeAndStopsCaptureWithoutWaitingForTheWrite) {
  InputTrackingControl control(*services);
  EXPECT_FALSE(control.isRunning());
  control.start();
  ASSERT_TRUE(queue->waitForIdle(5000));  // the pruner's first check
  EXPECT_TRUE(control.isRunning());
  EXPECT_TRUE(services->aggregator().isRunning());
  EXPECT_TRUE(services->pruner().isRunning());
  EXPECT_EQ(control.availability(), platform::InputCaptureAvailability::available);
  EXPECT_EQ(control.permission(), platform::InputMonitoringPermission::granted);

  capture.key({4, 0, std::nullopt});
  capture.key({5, 0, std::nullopt});
  // Hold the queue. A stop that waited for its write would get it only after
  // the fallback below lets the queue go, and find the rows written.
  std::promise<void> gate;
  std::once_flag opened;
  const auto open = [&] { std::call_once(opened, [&] { gate.set_value(); }); };
  queue->submit([held = gate.get_future().share()] { held.wait(); });
  std::promise<void> stopped;
  std::thread fallback([&, returned = stopped.get_future()] {
    if (returned.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) open();
  });
  control.stop();
  const std::int64_t writtenAtReturn = keystrokes();
  stopped.set_value();
  fallback.join();
  EXPECT_EQ(writtenAtReturn, 0) << "the stop waited for the database";
  EXPECT_FALSE(control.isRunning());
  EXPECT_FALSE(services->aggregator().isRunning());
  EXPECT_TRUE(services->pruner().isRunning()) << "the retention holds while capture is off";
  open();
  ASSERT_TRUE(queue->waitForIdle(5000));
  EXPECT_EQ(keystrokes(), 2) << "the stop's write still happens, on the queue";
}

TEST_F(ControlTest, DeletionDropsTheBufferedEventsAndReportsFailures) {
  InputTrackingControl control(*services);
  control.start();
  capture.key({4, 0, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return keystrokes() == 1; }));
  // Buffered, not yet written: the deletion must not be followed by them.
  capture.key({5, 0, std::nullopt});
  capture.key({6, 0, std::nullopt});
  std::optional<std::string> result;
  bool onMainThread = false;
  control.deleteAllData([&](const std::string& error) {
    result = error;
    onMainThread = QThread::currentThread() == qApp->thread();
  });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, "");
  EXPECT_TRUE(onMainThread);
  QThread::msleep(150);  // past the flush delay
  QCoreApplication::processEvents();
  ASSERT_TRUE(queue->waitForIdle(5000));
  EXPECT_EQ(keystrokes(), 0);

  sql::Database::open(dir / "input-tracking.db", {.mode = sql::OpenMode::ReadWrite})
      .execute(
          "CREATE TRIGGER refuse BEFORE DELETE ON cursor_heatmap_bins "
          "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END; "
          "INSERT INTO cursor_heatmap_bins VALUES ('2026-03-02 10:00', '', 0, 1, 1, 3);");
  result.reset();
  control.deleteAllData([&](const std::string& error) { result = error; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_NE(result->find("refused by the test"), std::string::npos) << *result;
  control.stop();
}

}  // namespace
}  // namespace kelvra
