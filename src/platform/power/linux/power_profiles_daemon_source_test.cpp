#include "platform/power/linux/power_profiles_daemon_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <gtest/gtest.h>

#include "platform/testing/dbus_mock_process.h"

namespace kelvra::platform {
namespace {

using testing::DbusMockProcess;

// The daemon is mocked on the test's private session bus.
TEST(PowerProfilesDaemonSource, PowerSaverIsTheOnlyLowPowerProfile) {
  auto bus = QDBusConnection::sessionBus();
  const PowerProfilesDaemonSource source(bus, 2000);
  EXPECT_FALSE(source.isPowerSaverActive()) << "no daemon: not low power";

  DbusMockProcess daemon(QStringLiteral("net.hadess.PowerProfiles"),
                         {QStringLiteral("-t"), QStringLiteral("power_profiles_daemon")});
  ASSERT_TRUE(daemon.isRunning()) << daemon.errorText().toStdString();
  for (const char* profile : {"balanced", "power-saver", "performance"}) {
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("net.hadess.PowerProfiles") << QStringLiteral("ActiveProfile")
        << QVariant::fromValue(QDBusVariant(QString::fromLatin1(profile)));
    ASSERT_EQ(bus.call(set).type(), QDBusMessage::ReplyMessage) << profile;
    EXPECT_EQ(source.isPowerSaverActive(), std::string(profile) == "power-saver") << profile;
  }
}

}  // namespace
}  // namespace kelvra::platform
