#pragma once

// Test-only: a real Secret Service (gnome-keyring) on the test's private
// session bus. The daemon leaves with the bus.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <string>

namespace kelvra::testing {

// Empty when the keyring is running; otherwise why it is not.
inline std::string startTestSecretService() {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
  if (daemon.isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    return "gnome-keyring-daemon or a session bus is not available";
  // A login keyring unlocked with a throwaway password, then the secrets
  // component on this bus.
  QProcess login;
  login.start(daemon, {QStringLiteral("--daemonize"), QStringLiteral("--login")});
  if (!login.waitForStarted()) return "gnome-keyring-daemon did not start";
  login.write("throwaway");
  login.closeWriteChannel();
  if (!login.waitForFinished(10000)) return "gnome-keyring-daemon --login did not finish";
  QProcess secrets;
  secrets.start(daemon, {QStringLiteral("--start"), QStringLiteral("--components=secrets")});
  if (!secrets.waitForFinished(10000)) return "gnome-keyring-daemon --start did not finish";
  return {};
}

}  // namespace kelvra::testing
