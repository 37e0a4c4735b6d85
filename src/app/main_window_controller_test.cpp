#include "app/main_window_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>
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
  EXPECT_EQ(f.preferences->stringValue(MainWindowController::kGeometryKey), "900x640+100+120");

  f.reopen();
  f.close();
  EXPECT_EQ(hidden.count(), 2);
  EXPECT_EQ(f.notifier.shown.size(), 1u) << "said once";

  // With a tray icon on show nothing needs saying; an unseen notice is tried
  // again at the next close.
  f.preferences->setBool(MainWindowController::kNoticeShownKey, false);
  f.trayShown = true;
  f.reopen();
  f.close();
  EXPECT_EQ(f.notifier.shown.size(), 1u);
  f.trayShown = false;
  f.notifier.failWith = QStringLiteral("no server");
  for (int i = 0; i < 2; ++i) {
    f.reopen();
    f.close();
  }
  EXPECT_FALSE(f.preferences->boolValue(MainWindowController::kNoticeShownKey).value_or(false));
  f.notifier.failWith.clear();
  f.reopen();
  f.close();
  EXPECT_EQ(f.notifier.shown.size(), 2u) << "an unseen notice is said again";
  EXPECT_TRUE(f.preferences->boolValue(MainWindowController::kNoticeShownKey).value_or(false));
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
