#include "app/main_window_controller.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/log.h"
#include "base/preferences.h"
#include "platform/app_registry/linux/desktop_entry_index.h"
#include "platform/notifications/fake/fake_desktop_notifier.h"
#include "platform/notifications/linux/freedesktop_notifier.h"
#include "platform/testing/stalled_service_bus.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

struct Fixture {
  explicit Fixture(platform::DesktopNotifier* notifier = nullptr)
      : controller({preferences, notifier ? notifier : &fakeNotifier, [this] { return trayShown; }}) {
    controller.attach(&window);
    window.setGeometry(100, 120, 900, 640);
    window.show();
  }
  // The fake notifier answers on the next event-loop turn, like a server.
  void close() {
    window.close();
    QCoreApplication::processEvents();
  }
  void reopen() {
    controller.show();
    ASSERT_TRUE(window.isVisible());
  }
  bool noticeSaid() const { return preferences->boolValue(MainWindowController::kNoticeShownKey).value_or(false); }
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  platform::FakeDesktopNotifier fakeNotifier;
  bool trayShown = false;
  QWindow window;
  MainWindowController controller;
};

// Closing hides the window at once and the application runs on; without a
// tray icon the first close says so in a notification, once.
TEST(MainWindowControllerTest, CloseHidesTheWindowAndSaysSoOnceWithoutATray) {
  Fixture f;
  QSignalSpy hidden(&f.controller, &MainWindowController::hiddenByClose);
  f.window.close();
  EXPECT_FALSE(f.window.isVisible()) << "the close waited for the notification server";
  EXPECT_EQ(hidden.count(), 1);
  EXPECT_EQ(f.preferences->stringValue(MainWindowController::kGeometryKey), "900x640+100+120");
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.noticeSaid(); }, 5000));
  ASSERT_EQ(f.fakeNotifier.shown.size(), 1u);
  EXPECT_EQ(f.fakeNotifier.shown[0].notification.summary, QStringLiteral("Kelvra keeps tracking"));
  EXPECT_TRUE(f.fakeNotifier.shown[0].notification.body.contains(QStringLiteral("File \u2192 Quit")));

  f.reopen();
  EXPECT_TRUE(f.controller.closeNotice().isEmpty()) << "the server said it";
  f.close();
  EXPECT_EQ(hidden.count(), 2);
  EXPECT_EQ(f.fakeNotifier.shown.size(), 1u) << "said once";

  // With a tray icon on show nothing needs saying.
  f.preferences->setBool(MainWindowController::kNoticeShownKey, false);
  f.trayShown = true;
  f.reopen();
  f.close();
  EXPECT_FALSE(f.window.isVisible());
  EXPECT_EQ(f.fakeNotifier.shown.size(), 1u);
  EXPECT_FALSE(f.noticeSaid());
}

// With no notification server to show it (one that fails the call, none
// that answers, no session bus) the window still hides at once, and says
// the same words itself when it is back, until they are read (its button,
// or a close); then nothing more is said.
TEST(MainWindowControllerTest, WithoutANotificationServerTheWindowSaysItWhenItIsBack) {
  struct Case {
    const char* what;
    bool busAvailable;
    bool silent;
    bool readByButton;
  };
  for (const Case c : {Case{"the server fails the call", true, false, true},
                       Case{"the server never answers", true, true, false},
                       Case{"no session bus", false, false, false}}) {
    std::vector<std::string> lines;
    setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
    Fixture f;
    f.fakeNotifier.failWith = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    f.fakeNotifier.available = c.busAvailable;
    f.fakeNotifier.silent = c.silent;
    QSignalSpy hidden(&f.controller, &MainWindowController::hiddenByClose);
    QSignalSpy notice(&f.controller, &MainWindowController::closeNoticeChanged);
    f.close();
    EXPECT_FALSE(f.window.isVisible()) << c.what;
    EXPECT_EQ(hidden.count(), 1) << c.what;
    EXPECT_TRUE(f.controller.closeNotice().isEmpty()) << c.what;

    f.reopen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.controller.closeNotice().isEmpty(); }, 10'000)) << c.what;
    EXPECT_TRUE(f.window.isVisible()) << c.what;
    EXPECT_EQ(f.controller.closeNoticeTitle(), QStringLiteral("Kelvra keeps tracking"));
    EXPECT_TRUE(f.controller.closeNotice().contains(QStringLiteral("File \u2192 Quit (Ctrl+Q)")));
    EXPECT_FALSE(f.noticeSaid()) << c.what;

    if (c.readByButton) {
      f.controller.noticeRead();
      EXPECT_TRUE(f.window.isVisible()) << c.what;
      f.close();
    } else {
      f.close();
    }
    EXPECT_FALSE(f.window.isVisible()) << c.what;
    EXPECT_TRUE(f.controller.closeNotice().isEmpty()) << c.what;
    EXPECT_EQ(notice.count(), 2) << c.what;
    EXPECT_TRUE(f.noticeSaid()) << c.what;

    f.reopen();
    EXPECT_TRUE(f.controller.closeNotice().isEmpty()) << c.what << ": said once";
    f.close();
    EXPECT_EQ(f.fakeNotifier.unanswered.size(), c.silent ? 1u : 0u) << c.what << ": asked once";
    // The call that fails after the deadline logs nothing more.
    if (c.silent) f.fakeNotifier.unanswered[0](0, QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
    setLogSinkForTesting({});
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("No notification server showed") != std::string::npos;
    });
    EXPECT_EQ(said, c.busAvailable ? 1 : 0) << c.what;
  }
}

// The real case: the notification service is installed as D-Bus-activatable
// on the session bus but never starts, so the bus holds the call until its
// activation runs out. The window hides at once all the same, and says it
// itself when it is back.
TEST(MainWindowControllerTest, ANotificationServiceThatNeverStartsHoldsNothingUp) {
  platform::testing::StalledServiceBus bus(QStringLiteral("org.freedesktop.Notifications"));
  ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
  const QString connectionName = QStringLiteral("stalled-notifications");
  {
    platform::FreedesktopNotifier notifier(QDBusConnection::connectToBus(bus.address(), connectionName),
                                           QStringLiteral("Kelvra"));
    ASSERT_TRUE(notifier.isAvailable());
    Fixture f(&notifier);
    QSignalSpy hidden(&f.controller, &MainWindowController::hiddenByClose);
    f.window.close();
    EXPECT_FALSE(f.window.isVisible()) << "the close waited for the notification server";
    EXPECT_EQ(hidden.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.serviceLaunched(); }, 10'000)) << "the service was never asked";

    f.reopen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.controller.closeNotice().isEmpty(); }, 15'000));
    f.controller.noticeRead();
    EXPECT_TRUE(f.noticeSaid());
    EXPECT_TRUE(f.window.isVisible());
  }
  QDBusConnection::disconnectFromBus(connectionName);
}

TEST(MainWindowControllerTest, OpensWhereItWasLeft) {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  MainWindowController controller({preferences, nullptr, {}});
  preferences->setString(MainWindowController::kGeometryKey, "700x500+20+60");
  preferences->setBool(MainWindowController::kMaximizedKey, true);
  const QVariantMap properties = controller.initialWindowProperties(QSize(1360, 860), QSize(640, 480));
  EXPECT_EQ(properties.value(QStringLiteral("x")).toInt(), 20);
  EXPECT_EQ(properties.value(QStringLiteral("y")).toInt(), 60);
  EXPECT_EQ(properties.value(QStringLiteral("width")).toInt(), 700);
  EXPECT_EQ(properties.value(QStringLiteral("height")).toInt(), 500);
  EXPECT_EQ(properties.value(QStringLiteral("visibility")).toInt(), QWindow::Maximized);
}

// The menu entry starts this program (a second start brings the running
// window back), under the name and window class the window carries.
TEST(MainWindowControllerTest, MenuEntryLaunchesThisProgram) {
  const std::string source = KELVRA_APP_SOURCE_DIR;
  const auto entry = platform::parseDesktopEntry(testing::readFile(source + "/kelvra.desktop"), "kelvra", {});
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->hidden);
  EXPECT_EQ(entry->entry.name, "Kelvra");
  EXPECT_EQ(entry->entry.executable, "Kelvra");
  EXPECT_EQ(entry->entry.iconName, "kelvra");
  EXPECT_EQ(entry->entry.startupWmClass, "Kelvra");
  EXPECT_TRUE(std::filesystem::exists(source + "/ui/icons/kelvra.svg"));
}

}  // namespace
}  // namespace kelvra
