#include "platform/power/linux/power_profiles_daemon_source.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <optional>

#include "platform/power/linux/power_dbus_names.h"

namespace kelvra::platform {
namespace {

// The profile, or nothing when this name does not answer.
std::optional<QString> activeProfile(const QDBusConnection& bus, const char* service, const char* path,
                                     const char* interface, int timeoutMs) {
  QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                    QLatin1String(power_dbus_names::kPropertiesInterface),
                                                    QStringLiteral("Get"));
  get << QString::fromLatin1(interface) << QString::fromLatin1(power_dbus_names::kActiveProfileProperty);
  const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

}  // namespace

PowerProfilesDaemonSource::PowerProfilesDaemonSource(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus)), m_timeoutMs(timeoutMs) {}

bool PowerProfilesDaemonSource::isPowerSaverActive() const {
  if (!m_bus.isConnected()) return false;
  auto profile = activeProfile(m_bus, power_dbus_names::kPowerProfilesService, power_dbus_names::kPowerProfilesPath,
                               power_dbus_names::kPowerProfilesInterface, m_timeoutMs);
  if (!profile) {
    profile = activeProfile(m_bus, power_dbus_names::kLegacyPowerProfilesService, power_dbus_names::kLegacyPowerProfilesPath,
                            power_dbus_names::kLegacyPowerProfilesInterface, m_timeoutMs);
  }
  return profile && *profile == QLatin1String(power_dbus_names::kPowerSaverProfile);
}

std::unique_ptr<PowerProfileSource> createLinuxPowerProfileSource() {
  return std::make_unique<PowerProfilesDaemonSource>(QDBusConnection::systemBus());
}

}  // namespace kelvra::platform
