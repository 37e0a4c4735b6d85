#pragma once

#include <QDBusConnection>

#include "platform/power/power_profile_source.h"

namespace kelvra::platform {

// Reads `ActiveProfile` of power-profiles-daemon: under its current name
// (org.freedesktop.UPower.PowerProfiles) and, for releases before 0.20 such
// as Debian 12's, under net.hadess.PowerProfiles. "power-saver" is the
// low-power mode; an absent daemon, an error or a slow answer is not.
class PowerProfilesDaemonSource final : public PowerProfileSource {
 public:
  // `bus` is the system bus; tests pass a private one.
  explicit PowerProfilesDaemonSource(QDBusConnection bus, int timeoutMs = 1000);
  bool isPowerSaverActive() const override;

 private:
  QDBusConnection m_bus;
  int m_timeoutMs;
};

}  // namespace kelvra::platform
