#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kelvra::platform::testing {

// A session bus of a test's own on which `serviceName` is installed as
// D-Bus-activatable but never starts: the bus launches it on the first call,
// and the process it launches never takes the name (as a notification daemon
// of a desktop installed but not running, or one that hangs while starting).
// Callers wait for the bus's activation to run out. The bus and every
// process it launched are ended on destruction.
class StalledServiceBus {
 public:
  explicit StalledServiceBus(const QString& serviceName);
  ~StalledServiceBus();
  StalledServiceBus(const StalledServiceBus&) = delete;
  StalledServiceBus& operator=(const StalledServiceBus&) = delete;

  bool isRunning() const { return !m_address.isEmpty(); }
  QString errorText() const { return m_error; }
  // For QDBusConnection::connectToBus and DBUS_SESSION_BUS_ADDRESS.
  QString address() const { return m_address; }
  // Whether the bus has launched the service (it has been called).
  bool serviceLaunched() const;

 private:
  QTemporaryDir m_folder;
  QProcess m_daemon;
  QString m_address;
  QString m_error;
};

}  // namespace kelvra::platform::testing
