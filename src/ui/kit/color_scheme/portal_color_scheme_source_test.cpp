#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

#include "ui/kit/color_scheme/color_scheme_source.h"

namespace kelvra::kit {
namespace {

// The portal's Settings interface, answering color-scheme the way the real
// portal does (a variant inside a variant).
class FakePortalSettings : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  uint value = 1;
  int reads = 0;
 public Q_SLOTS:
  // Replies by hand: Qt 6.4 does not export slots returning QDBusVariant.
  void Read(const QString& nameSpace, const QString& key) {
    ++reads;
    const bool known =
        nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme");
    setDelayedReply(true);
    const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant(known ? value : 0u)));
    connection().send(message().createReply(QVariant::fromValue(QDBusVariant(inner))));
  }
};

// The fake portal has a connection of its own, so its messages travel through
// the bus daemon as a real portal's would.
QDBusConnection portalBus() {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
}

void emitSettingChanged(const QString& nameSpace, const QString& key, uint value) {
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                   QStringLiteral("org.freedesktop.portal.Settings"),
                                                   QStringLiteral("SettingChanged"));
  signal << nameSpace << key << QVariant::fromValue(QDBusVariant(QVariant(value)));
  portalBus().send(signal);
}

TEST(PortalColorSchemeSourceTest, ReadsAndFollowsTheDesktopSetting) {
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  QDBusConnection bus = portalBus();
  FakePortalSettings portal;
  ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                 QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

  PortalColorSchemeSource source;
  QSignalSpy changed(&source, &ColorSchemeSource::colorSchemeChanged);
  ASSERT_TRUE(changed.wait(5000));
  EXPECT_EQ(portal.reads, 1);
  EXPECT_EQ(source.colorScheme(), SystemColorScheme::dark);

  emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
  ASSERT_TRUE(changed.wait(5000));
  EXPECT_EQ(source.colorScheme(), SystemColorScheme::light);

  // Other settings pass by; "no preference" hands back to the palette.
  emitSettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
  emitSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
  ASSERT_TRUE(changed.wait(5000));
  EXPECT_EQ(source.colorScheme(), SystemColorScheme::noPreference);
  EXPECT_EQ(changed.count(), 3);

  bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
  bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
  QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

TEST(PortalColorSchemeSourceTest, WithoutAPortalThereIsNoPreference) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) GTEST_SKIP() << "no session bus";
  PortalColorSchemeSource source;
  QSignalSpy changed(&source, &ColorSchemeSource::colorSchemeChanged);
  EXPECT_FALSE(changed.wait(300));
  EXPECT_EQ(source.colorScheme(), SystemColorScheme::noPreference);
}

}  // namespace
}  // namespace kelvra::kit

#include "portal_color_scheme_source_test.moc"
