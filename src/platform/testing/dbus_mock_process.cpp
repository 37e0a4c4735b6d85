#include "platform/testing/dbus_mock_process.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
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
    // Owned by this mock, not still by one that has just ended (the bus
    // may not have seen that one go yet).
    const QDBusReply<uint> owner = bus.interface()->servicePid(busName);
    if (owner.isValid() && qint64(owner.value()) == m_process.processId()) {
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

namespace {

QVariantList wrapInVariants(const QVariantList& arguments) {
  QVariantList wrapped;
  for (const auto& argument : arguments) wrapped << QVariant::fromValue(QDBusVariant(argument));
  return wrapped;
}

}  // namespace

bool DbusMockProcess::callMock(const QString& path, const QString& method, const QVariantList& arguments) {
  callMockForReply(path, method, arguments);
  return m_error.isEmpty();
}

QVariantList DbusMockProcess::callMockForReply(const QString& path, const QString& method,
                                               const QVariantList& arguments) {
  m_error.clear();
  auto call = QDBusMessage::createMethodCall(m_busName, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
  call.setArguments(arguments);
  const auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    m_error = reply.errorMessage();
    return {};
  }
  return reply.arguments();
}

bool DbusMockProcess::emitSignal(const QString& path, const QString& interface, const QString& signal,
                                 const QString& signature, const QVariantList& arguments) {
  return callMock(path, QStringLiteral("EmitSignal"),
                  {interface, signal, signature, QVariant::fromValue(wrapInVariants(arguments))});
}

bool DbusMockProcess::emitSignalFrom(const QString& mockPath, const QString& signalPath, const QString& interface,
                                     const QString& signal, const QString& signature, const QVariantList& arguments) {
  const QVariantMap details{{QStringLiteral("path"), QVariant::fromValue(QDBusObjectPath(signalPath))}};
  return callMock(mockPath, QStringLiteral("EmitSignalDetailed"),
                  {interface, signal, signature, QVariant::fromValue(wrapInVariants(arguments)), details});
}

QList<QVariantList> DbusMockProcess::methodCalls(const QString& path, const QString& method) {
  const QVariantList reply = callMockForReply(path, QStringLiteral("GetMethodCalls"), {method});
  QList<QVariantList> calls;
  if (reply.isEmpty()) return calls;
  // a(tav): (timestamp, arguments) per call.
  const auto log = reply.first().value<QDBusArgument>();
  log.beginArray();
  while (!log.atEnd()) {
    qulonglong timestamp = 0;
    QVariantList arguments;
    log.beginStructure();
    log >> timestamp;
    log.beginArray();
    while (!log.atEnd()) {
      QDBusVariant argument;
      log >> argument;
      arguments << argument.variant();
    }
    log.endArray();
    log.endStructure();
    calls << arguments;
  }
  log.endArray();
  return calls;
}

}  // namespace kelvra::platform::testing
