#include "platform/testing/stalled_service_bus.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace kelvra::platform::testing {

namespace {

bool writeText(const QString& path, const QString& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

}  // namespace

StalledServiceBus::StalledServiceBus(const QString& serviceName) {
  if (!m_folder.isValid()) {
    m_error = QStringLiteral("no temporary folder");
    return;
  }
  const QString folder = m_folder.path();
  const QString services = folder + QStringLiteral("/services");
  QDir().mkpath(services);
  // The launched process notes its pid (so that it can be ended) and waits
  // without ever asking for the name.
  const QString service = QStringLiteral(
                              "[D-BUS Service]\nName=%1\nExec=/bin/sh -c 'echo $$ >> %2/launched; exec sleep 300'\n")
                              .arg(serviceName, folder);
  // Only this bus's own service folder: nothing the system installs.
  const QString config = QStringLiteral(
                             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir=%1</listen>\n"
                             "  <servicedir>%2</servicedir>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n")
                             .arg(folder, services);
  if (!writeText(services + QLatin1Char('/') + serviceName + QStringLiteral(".service"), service) ||
      !writeText(folder + QStringLiteral("/bus.conf"), config)) {
    m_error = QStringLiteral("cannot write the bus's configuration");
    return;
  }
  m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--config-file=") + folder + QStringLiteral("/bus.conf")});
  if (!m_daemon.waitForStarted(5000)) {
    m_error = QStringLiteral("cannot start dbus-daemon");
    return;
  }
  while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
  }
  m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
  if (m_address.isEmpty()) m_error = QStringLiteral("dbus-daemon printed no address");
}

StalledServiceBus::~StalledServiceBus() {
  QFile launched(m_folder.path() + QStringLiteral("/launched"));
  if (launched.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : launched.readAll().split('\n')) {
      bool ok = false;
      const int pid = line.trimmed().toInt(&ok);
      if (ok && pid > 1) ::kill(pid, SIGTERM);
    }
  }
  if (m_daemon.state() != QProcess::NotRunning) {
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000)) {
      m_daemon.kill();
      m_daemon.waitForFinished(3000);
    }
  }
}

bool StalledServiceBus::serviceLaunched() const {
  return QFile::exists(m_folder.path() + QStringLiteral("/launched"));
}

}  // namespace kelvra::platform::testing
