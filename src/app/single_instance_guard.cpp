#include "app/single_instance_guard.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

#include "base/log.h"

namespace kelvra {

SingleInstanceGuard::SingleInstanceGuard(QString socketName, QObject* parent)
    : QObject(parent), m_socketName(std::move(socketName)) {
  // Only the owner may connect.
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::handleConnection);
}

SingleInstanceGuard::~SingleInstanceGuard() { m_server.close(); }

QString SingleInstanceGuard::defaultSocketName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/kelvra-") + QString::number(::getuid()) + QStringLiteral(".sock");
}

bool SingleInstanceGuard::claim() {
  {
    QLocalSocket probe;
    probe.connectToServer(m_socketName);
    if (probe.waitForConnected(500)) {
      probe.write(activateMessage());
      probe.waitForBytesWritten(500);
      probe.disconnectFromServer();
      return false;
    }
  }
  // Nobody answered: a socket file left by a crashed instance is stale.
  QLocalServer::removeServer(m_socketName);
  if (!m_server.listen(m_socketName)) {
    logLine("KelvraApp", "Could not listen for other launches: " + m_server.errorString().toStdString(),
            LogLevel::Warning);
  }
  return true;
}

void SingleInstanceGuard::handleConnection() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Anything but the one fixed message is ignored.
      const QByteArray data = socket->readAll();
      if (data == activateMessage()) Q_EMIT activationRequested();
      socket->disconnectFromServer();
    });
  }
}

}  // namespace kelvra
