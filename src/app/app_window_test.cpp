// The real application under a private X server and session bus: its main
// window is closed as a window manager would close it, and the program has
// to keep tracking and come back on a second launch, which never tracks
// beside it; also where the notification service never starts.
#include <QDBusArgument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "base/paths.h"
#include "platform/testing/dbus_mock_process.h"
#include "platform/testing/stalled_service_bus.h"
#include "platform/testing/xcb_window_manager_stub.h"
#include "sql/database.h"

namespace kelvra {
namespace {

using platform::testing::DbusMockProcess;
using platform::testing::XcbWindowManagerStub;

constexpr int kPatienceMs = 30'000;  // a busy machine starts the program slowly

QProcessEnvironment kelvraEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // Xvfb offers no GPU; the software renderer needs none.
  environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
  return environment;
}

// Starts the application and waits for its main window to be shown.
void startShown(QProcess& app, const QProcessEnvironment& environment, XcbWindowManagerStub& wm,
                uint32_t& window) {
  app.setProcessEnvironment(environment);
  app.setProcessChannelMode(QProcess::ForwardedChannels);
  app.start(QStringLiteral(KELVRA_APP_BINARY), {});
  ASSERT_TRUE(app.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] {
    window = wm.findTopLevelWindow("Kelvra");
    return wm.isViewable(window);
  }, kPatienceMs)) << "the main window never showed";
}

int usageRowsOf(const std::string& app) {
  const auto path = dataDirectory() / "screentime.db";
  if (!std::filesystem::exists(path)) return 0;
  try {
    auto db = sql::Database::open(path);
    auto count = db.prepare("SELECT COUNT(*) FROM usage WHERE app_name = ?");
    count.bind(1, app);
    return count.step() ? count.columnInt(0) : 0;
  } catch (const sql::SqlError&) {
    return 0;  // not created yet, or busy
  }
}

TEST(AppWindowTest, ClosingTheWindowKeepsTrackingAndASecondLaunchShowsIt) {
  DbusMockProcess notifications(QStringLiteral("org.freedesktop.Notifications"),
                                {QStringLiteral("-t"), QStringLiteral("notification_daemon")});
  ASSERT_TRUE(notifications.isRunning()) << notifications.errorText().toStdString();
  XcbWindowManagerStub wm;
  ASSERT_TRUE(wm.isConnected());

  QProcess app;
  uint32_t window = 0;
  ASSERT_NO_FATAL_FAILURE(startShown(app, kelvraEnvironment(), wm, window));

  // The close button: the window goes, the program stays and says so once,
  // since this desktop shows no tray icon.
  wm.requestClose(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wm.isViewable(window); }, kPatienceMs));
  const auto notifyCalls = [&] {
    return notifications.methodCalls(QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify"));
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifyCalls().size() == 1; }, kPatienceMs));
  EXPECT_EQ(notifyCalls().front().value(3).toString(), QStringLiteral("Kelvra keeps tracking"));
  // With Kelvra's icon: this world has none installed, so its pixels.
  EXPECT_TRUE(notifyCalls().front().value(2).toString().isEmpty());
  EXPECT_TRUE(qdbus_cast<QVariantMap>(notifyCalls().front().value(6))
                  .contains(QStringLiteral("image-data")));
  EXPECT_EQ(app.state(), QProcess::Running);

  // With the window closed, a switch between two applications is recorded.
  const uint32_t editor = wm.createWindow("editor", "Editor");
  wm.activate(editor);
  QTest::qWait(2500);  // longer than the shortest session kept
  wm.activate(wm.createWindow("shell", "Shell"));
  EXPECT_TRUE(QTest::qWaitFor([] { return usageRowsOf("Editor") == 1; }, kPatienceMs))
      << "no usage row after the window was closed";

  // A second launch hands over to the running one, which shows its window;
  // also one without a runtime folder (cron, ssh), whose socket would be
  // elsewhere: the data folder's lock still finds the running one.
  QProcess second;
  QProcessEnvironment withoutRuntime = kelvraEnvironment();
  withoutRuntime.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  second.setProcessEnvironment(withoutRuntime);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(KELVRA_APP_BINARY), {});
  ASSERT_TRUE(second.waitForFinished(kPatienceMs));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return wm.isViewable(window); }, kPatienceMs))
      << "a second launch did not bring the window back";

  // Closed again: nothing more is said. Then quitting ends the process.
  wm.requestClose(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wm.isViewable(window); }, kPatienceMs));
  QTest::qWait(300);
  EXPECT_EQ(notifyCalls().size(), 1);
  app.terminate();
  ASSERT_TRUE(app.waitForFinished(kPatienceMs));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
}

// A notification service installed as D-Bus-activatable that never starts
// (a desktop installed but not running): the close still hides the window at
// once, and a second launch brings it back.
TEST(AppWindowTest, ANotificationServiceThatNeverStartsDoesNotHoldTheCloseUp) {
  platform::testing::StalledServiceBus bus(QStringLiteral("org.freedesktop.Notifications"));
  ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
  XcbWindowManagerStub wm;
  ASSERT_TRUE(wm.isConnected());
  QProcessEnvironment environment = kelvraEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  // Preferences of their own: the notice has never been said.
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());

  QProcess app;
  uint32_t window = 0;
  ASSERT_NO_FATAL_FAILURE(startShown(app, environment, wm, window));

  wm.requestClose(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wm.isViewable(window); }, kPatienceMs))
      << "the window stayed on a close";
  EXPECT_TRUE(QTest::qWaitFor([&] { return bus.serviceLaunched(); }, kPatienceMs)) << "nothing was said";

  QProcess second;
  second.setProcessEnvironment(environment);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(KELVRA_APP_BINARY), {});
  ASSERT_TRUE(second.waitForFinished(kPatienceMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return wm.isViewable(window); }, kPatienceMs))
      << "a second launch did not bring the window back";
  app.terminate();
  ASSERT_TRUE(app.waitForFinished(kPatienceMs));
  EXPECT_EQ(app.exitCode(), 0);
}

}  // namespace
}  // namespace kelvra
