#include "platform/desktop/linux/freedesktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QTest>
#include <optional>

#include "platform/testing/dbus_mock_process.h"

namespace kelvra::platform {
namespace {

using testing::DbusMockProcess;

std::optional<bool> notifyAndWait(FreedesktopNotifier& notifier, const DesktopNotification& notification) {
  std::optional<bool> shown;
  notifier.notify(notification, [&shown](bool answer) { shown = answer; });
  EXPECT_FALSE(shown.has_value()) << "answered from inside notify()";
  (void)QTest::qWaitFor([&shown] { return shown.has_value(); }, 5000);
  return shown;
}

TEST(FreedesktopNotifierTest, SendsTheTextsWithTheDesktopEntry) {
  DbusMockProcess server(QStringLiteral("org.freedesktop.Notifications"),
                         {QStringLiteral("-t"), QStringLiteral("notification_daemon")});
  ASSERT_TRUE(server.isRunning()) << server.errorText().toStdString();
  FreedesktopNotifier notifier(QDBusConnection::sessionBus());
  EXPECT_EQ(notifyAndWait(notifier, {QStringLiteral("Kelvra keeps tracking"), QStringLiteral("Quit: File → Quit")}),
            true);

  const auto calls = server.methodCalls(QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify"));
  ASSERT_EQ(calls.size(), 1);
  const QVariantList& args = calls.front();
  ASSERT_EQ(args.size(), 8);
  EXPECT_EQ(args[0].toString(), QStringLiteral("Kelvra"));
  EXPECT_EQ(args[1].toUInt(), 0u);
  EXPECT_EQ(args[3].toString(), QStringLiteral("Kelvra keeps tracking"));
  EXPECT_EQ(args[4].toString(), QStringLiteral("Quit: File → Quit"));
  const auto hints = qdbus_cast<QVariantMap>(args[6].value<QDBusArgument>());
  EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("kelvra"));
  EXPECT_EQ(args[7].toInt(), -1);
}

TEST(FreedesktopNotifierTest, NoServerAnswersFalse) {
  FreedesktopNotifier notifier(QDBusConnection::sessionBus(), 2000);
  EXPECT_EQ(notifyAndWait(notifier, {QStringLiteral("a"), QStringLiteral("b")}), false);
}

}  // namespace
}  // namespace kelvra::platform
