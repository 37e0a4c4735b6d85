#include "app/main_window_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "base/preferences.h"
#include "platform/app_registry/linux/desktop_entry_index.h"
#include "tests/support/temp_dir.h"
#include "platform/notifications/fake/fake_desktop_notifier.h"

namespace kelvra {
namespace {

struct Fixture {
  Fixture() {
    controller.attach(&window);
    window.setGeometry(100, 120, 900, 640);
    window.show();
  }
  // The notifier answers on the next event-loop turn, like a server.
  void close() {
    window.close();
    QCoreApplication::processEvents();
  }
  void reopen() {
    controller.show();
    ASSERT_TRUE(window.isVisible());
  }
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  platform::FakeDesktopNotifier notifier;
  bool trayShown = false;
  QWindow window;
  MainWindowController controller{{preferences, &notifier, [this] { return trayShown; }}};
};

// Closing hides the window and the application runs on; without a tray icon
// the first close says so, once, and only once a server has shown it.
TEST(MainWindowControllerTest, CloseHidesTheWindowAndSaysSoOnceWithoutATray) {
  Fixture f;
  QSignalSpy hidden(&f.controller, &MainWindowController::hiddenByClose);
  f.close();
  EXPECT_FALSE(f.window.isVisible());
  EXPECT_EQ(hidden.count(), 1);
  ASSERT_EQ(f.notifier.shown.size(), 1u);
  EXPECT_EQ(f.notifier.shown[0].notification.summary, QStringLiteral("Kelvra keeps tracking"));
  EXPECT_TRUE(f.notifier.shown[0].notification.body.contains(QStringLiteral("File \u2192 Quit")));
  EXPECT_TRUE(f.controller.closeNotice().isEmpty());
  EXPECT_EQ(f.preferences->stringValue(MainWindowController::kGeometryKey), "900x640+100+120");

  f.reopen();
  f.close();
  EXPECT_EQ(hidden.count(), 2);
  EXPECT_EQ(f.notifier.shown.size(), 1u) << "said once";

  // With a tray icon on show nothing needs saying.
  f.preferences->setBool(MainWindowController::kNoticeShownKey, false);
  f.trayShown = true;
  f.reopen();
  f.close();
  EXPECT_FALSE(f.window.isVisible());
  EXPECT_EQ(f.notifier.shown.size(), 1u);
  EXPECT_FALSE(f.preferences->boolValue(MainWindowController::kNoticeShownKey).value_or(false));
}

// With no notification server to show it, the window says the same words
// itself and hides once they are read (its button, or a second close); then
// nothing more is said.
TEST(MainWindowControllerTest, WithoutANotificationServerTheWindowSaysItBeforeItHides) {
  struct Case {
    const char* what;
    bool busAvailable;
    bool readByButton;
  };
  for (const Case c :
       {Case{"the server fails the call", true, true}, Case{"no session bus", false, false}}) {
    Fixture f;
    f.notifier.failWith = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    f.notifier.available = c.busAvailable;
    QSignalSpy hidden(&f.controller, &MainWindowController::hiddenByClose);
    QSignalSpy notice(&f.controller, &MainWindowController::closeNoticeChanged);
    f.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.controller.closeNotice().isEmpty(); }, 5000))
        << c.what;
    EXPECT_TRUE(f.window.isVisible()) << c.what;
    EXPECT_EQ(hidden.count(), 0) << c.what;
    EXPECT_EQ(f.controller.closeNoticeTitle(), QStringLiteral("Kelvra keeps tracking"));
    EXPECT_TRUE(f.controller.closeNotice().contains(QStringLiteral("File \u2192 Quit (Ctrl+Q)")));

    if (c.readByButton)
      f.controller.hideAfterNotice();
    else
      f.close();
    EXPECT_FALSE(f.window.isVisible()) << c.what;
    EXPECT_EQ(hidden.count(), 1) << c.what;
    EXPECT_TRUE(f.controller.closeNotice().isEmpty());
    EXPECT_EQ(notice.count(), 2);
    EXPECT_TRUE(f.preferences->boolValue(MainWindowController::kNoticeShownKey).value_or(false));

    f.reopen();
    f.close();
    EXPECT_FALSE(f.window.isVisible()) << "said once";
    EXPECT_TRUE(f.controller.closeNotice().isEmpty());
  }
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
