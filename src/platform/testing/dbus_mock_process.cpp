#include "platform/testing/dbus_mock_process.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

namespace kelvra::platform::testing {

DbusMockProcess::DbusMockProcess(const QString& busName, const QStringList& arguments) : m_busName(busName) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    m_error = QStringLiteral("no session bus");
    return;
  }
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The distribution's interpreter has the dbusmock module, whatever PATH says.
  m_process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session")} +
                      arguments);
  if (!m_process.waitForStarted(5000)) {
    m_error = QStringLiteral("cannot start python3-dbusmock");
    return;
  }
  QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    if (bus.interface()->isServiceRegistered(busName)) {
      m_running = true;
      return;
    }
    if (m_process.state() != QProcess::Running) break;
    QThread::msleep(50);
  }
  m_error = QStringLiteral("python3-dbusmock did not take ") + busName;
}

DbusMockProcess::~DbusMockProcess() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
      m_process.kill();
      m_process.waitForFinished(3000);
    }
  }
}

bool DbusMockProcess::callMock(const QString& path, const QString& method, const QVariantList& arguments) {
  auto call = QDBusMessage::createMethodCall(m_busName, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
  call.setArguments(arguments);
  const auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    m_error = reply.errorMessage();
    return false;
  }
  return true;
}

bool DbusMockProcess::emitSignal(const QString& path, const QString& interface, const QString& signal,
                                 const QString& signature, const QVariantList& arguments) {
  QVariantList wrapped;
  for (const auto& argument : arguments) wrapped << QVariant::fromValue(QDBusVariant(argument));
  return callMock(path, QStringLiteral("EmitSignal"),
                  {interface, signal, signature, QVariant::fromValue(wrapped)});
}

}  // namespace kelvra::platform::testing
