#include "platform/notifications/linux/freedesktop_notifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/testing/dbus_mock_process.h"

namespace kelvra::platform {
namespace {

// What reaches the server as the icon: the name or address as app_icon, or,
// without one, the pixels as the "image-data" hint.
TEST(FreedesktopNotifierTest, EveryNotificationCarriesTheApplicationIcon) {
  const QString path = QStringLiteral("/org/freedesktop/Notifications");
  testing::DbusMockProcess server(
      QStringLiteral("org.freedesktop.Notifications"),
      {QStringLiteral("--template"), QStringLiteral("notification_daemon")});
  ASSERT_TRUE(server.isRunning()) << server.errorText().toStdString();

  NotificationImage pixels{2, 1, QByteArray("\x10\x20\x30\xff\x40\x50\x60\x80", 8)};
  struct Case {
    NotificationIcon icon;
    QString appIcon;
    bool imageData;
  } cases[] = {
      {{QStringLiteral("file:///usr/share/icons/hicolor/scalable/apps/kelvra.svg"), pixels},
       QStringLiteral("file:///usr/share/icons/hicolor/scalable/apps/kelvra.svg"),
       false},
      {{QString(), pixels}, QString(), true},
      {{}, QString(), false},
  };
  int sent = 0;
  for (const auto& c : cases) {
    FreedesktopNotifier notifier(QDBusConnection::sessionBus(), QStringLiteral("Kelvra"), c.icon);
    DesktopNotification notification;
    notification.summary = QStringLiteral("Kelvra keeps tracking");
    quint32 id = 0;
    notifier.notify(notification, [&](quint32 shown, const QString&) { id = shown; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return id != 0; }, 5000));
    const auto calls = server.methodCalls(path, QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), ++sent);
    const QVariantList& notify = calls.back();
    EXPECT_EQ(notify.value(2).toString(), c.appIcon);
    const auto hints = qdbus_cast<QVariantMap>(notify.value(6));
    ASSERT_EQ(hints.contains(QStringLiteral("image-data")), c.imageData) << c.appIcon.toStdString();
    if (!c.imageData) continue;
    const auto image = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    qint32 width = 0, height = 0, rowstride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    image.beginStructure();
    image >> width >> height >> rowstride >> alpha >> bits >> channels >> bytes;
    image.endStructure();
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(rowstride, 8);
    EXPECT_TRUE(alpha);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(bytes, pixels.rgba);
  }
}

}  // namespace
}  // namespace kelvra::platform
