// Window requests through a stand-in of KWin on the test's private session
// bus that runs the scripts it is given as KWin does: later than start()
// answers, in a JavaScript engine, with callDBus calls from KWin's own bus
// connection.
#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

#include "platform/app_control/linux/shell_app_window_controllers.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/linux/kwin_front_window_source.h"
#include "platform/testing/fake_kwin.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

using platform::testing::FakeKWin;

// Two windows of one Flatpak-style pid (2) and another.
const char* kWorkspace = R"(
  function makeWindow(desktopFileName, resourceClass, pid, id) {
    return { desktopFileName: desktopFileName, resourceClass: resourceClass, resourceName: resourceClass,
             pid: pid, internalId: id, normalWindow: true, minimized: false, closed: false,
             closeWindow: function () { this.closed = true; } };
  }
  var windows = [makeWindow("org.example.Game", "game", 2, "{g}"), makeWindow("org.example.Chat", "chat", 2, "{c}"),
                 makeWindow("", "other", 77, "{o}")];
  var workspace = { windowList: function () { return windows; } };
)";

// Per window: m = minimised, c = closed, - = neither.
QString states(FakeKWin& kwin) {
  return kwin.evaluate(QStringLiteral("windows.map(function (w) { return w.closed ? 'c' : w.minimized ? 'm' : '-'; }).join('')"));
}

const FakeAppRegistry& sandboxedApps() {
  static const FakeAppRegistry apps(
      {{"org.example.Game", "Game", "", {}, "", ""}, {"org.example.Chat", "Chat", "", {}, "", ""}});
  return apps;
}

TEST(KWinAppWindowController, ActsOnTheBlockedAppAloneOnceKWinHasRunTheScript) {
  kelvra::testing::TempDir dir;
  FakeKWin kwin(QStringLiteral("fake-kwin-windows"), true, QString::fromLatin1(kWorkspace));
  KWinAppWindowController windows(QDBusConnection::sessionBus(), dir / "kelvra", sandboxedApps());

  // Game and Chat report the same sandbox pid: only Game's window goes.
  ASSERT_TRUE(windows.minimizeWindows({"org.example.Game", 2}));
  EXPECT_EQ(states(kwin), QStringLiteral("m--"));
  // The script ran before it was unloaded, and its file is gone.
  EXPECT_EQ(kwin.calls(), (QStringList{QStringLiteral("unloadScript kelvra-window-action"),
                                       QStringLiteral("loadScript kelvra-window-action"),
                                       QStringLiteral("start"), QStringLiteral("ran"),
                                       QStringLiteral("unloadScript kelvra-window-action")}));
  EXPECT_FALSE(std::filesystem::exists(dir / "kelvra" / "kwin-window-action.js"));

  // Restoring brings back what kelvra minimised, not what the user did.
  kwin.evaluate(QStringLiteral("windows[1].minimized = true"));  // the user's own
  ASSERT_TRUE(windows.restoreWindows({"org.example.Game", 2}));
  EXPECT_EQ(states(kwin), QStringLiteral("-m-"));
  EXPECT_FALSE(windows.restoreWindows({"org.example.Game", 2}));  // nothing of ours left

  // A window the pid does not own is not the application's, whatever its name.
  EXPECT_FALSE(windows.closeWindows({"org.example.Game", 77}));
  ASSERT_TRUE(windows.closeWindows({"org.example.Chat", std::nullopt}));
  EXPECT_EQ(states(kwin), QStringLiteral("-c-"));
}

TEST(KWinAppWindowController, SaysNoWhenTheScriptNeverReports) {
  kelvra::testing::TempDir dir;
  FakeKWin kwin(QStringLiteral("fake-kwin-silent"), false, QString::fromLatin1(kWorkspace));
  KWinAppWindowController windows(QDBusConnection::sessionBus(), dir / "kelvra", sandboxedApps(),
                                  std::chrono::milliseconds(300));
  EXPECT_FALSE(windows.minimizeWindows({"org.example.Game", 2}));
  EXPECT_EQ(kwin.calls().last(), QStringLiteral("unloadScript kelvra-window-action"));
  EXPECT_EQ(states(kwin), QStringLiteral("---"));
  EXPECT_FALSE(windows.restoreWindows({"org.example.Game", 2}));

  // Nobody but KWin may report on a request.
  auto intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("intruder-windows"));
  auto call = QDBusMessage::createMethodCall(
      windows.receiverName(), QString::fromLatin1(kwin::kActionReceiverPath),
      QString::fromLatin1(kwin::kActionReceiverInterface), QStringLiteral("Finished"));
  call << QStringLiteral("r") << QStringLiteral(R"({"changed":[],"count":1})");
  const auto refused = intruder.call(call, QDBus::Block, 5000);
  EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  QDBusConnection::disconnectFromBus(intruder.name());
}

}  // namespace
}  // namespace kelvra::platform

