#include "app/single_instance_guard.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "base/paths.h"

namespace kelvra {
namespace {

// A folder only this user can enter: a real folder (no link), owned by us,
// with no rights for group or others.
bool isPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// $XDG_CACHE_HOME/kelvra/instance, made private; empty when it cannot be.
std::string cacheSocketFolder() {
  try {
    const std::string folder = (cacheDirectory() / "instance").string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolder(folder) ? folder : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(QString socketName, QObject* parent)
    : QObject(parent), m_socketName(std::move(socketName)) {
  // Only the owner may connect.
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::handleConnection);
}

SingleInstanceGuard::~SingleInstanceGuard() {
  m_server.close();
}

QString SingleInstanceGuard::defaultSocketName() {
  // Read directly: asking Qt for the runtime location warns when it is unset
  // and falls back to a shared temporary folder.
  const std::string name = "kelvra-" + std::to_string(::getuid()) + ".sock";
  std::string path;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime == '/' && isPrivateFolder(runtime)) {
    path = std::string(runtime) + "/" + name;
  } else if (const std::string folder = cacheSocketFolder(); !folder.empty()) {
    path = folder + "/" + name;
  }
  // A socket path has a fixed maximum length.
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
  return QString::fromStdString(path);
}

bool SingleInstanceGuard::claim() {
  if (m_socketName.isEmpty()) {
    logLine("KelvraApp",
            "No private folder for the single-instance socket: a second launch cannot be detected "
            "and would run "
            "beside this one",
            LogLevel::Warning);
    return true;
  }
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
    logLine("KelvraApp",
            "Could not listen for other launches (" + m_server.errorString().toStdString() +
                "): a second launch cannot be detected and would run beside this one",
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
