#include "app/single_instance_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "base/log.h"
#include "base/paths.h"

namespace kelvra {
namespace {

constexpr const char* kLogComponent = "KelvraApp";
// A launch that holds the lock listens a moment later; wait that long for it.
constexpr int kListenPatienceMs = 2000;
constexpr int kRetryMs = 100;
constexpr int kConnectTimeoutMs = 500;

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

// The whole file, as an open-file-description lock: it belongs to this open
// file, not to the process, so no other descriptor of the file can drop it,
// and the kernel drops it with the process however that ends.
struct flock wholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// What the holder wrote: its pid and its socket (empty when unreadable).
struct LockHolder {
  std::string pid;
  QString socket;
};

LockHolder readLockHolder(int fd) {
  char buffer[4096];
  const ssize_t size = ::pread(fd, buffer, sizeof buffer - 1, 0);
  if (size <= 0) return {};
  const std::string text(buffer, static_cast<size_t>(size));
  const auto firstEnd = text.find('\n');
  if (firstEnd == std::string::npos) return {};
  LockHolder holder;
  holder.pid = text.substr(0, firstEnd);
  const auto secondEnd = text.find('\n', firstEnd + 1);
  if (secondEnd != std::string::npos) {
    const std::string socket = text.substr(firstEnd + 1, secondEnd - firstEnd - 1);
    if (!socket.empty() && socket.front() == '/') holder.socket = QString::fromStdString(socket);
  }
  return holder;
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(QString socketName, std::filesystem::path lockFile,
                                         QObject* parent)
    : QObject(parent), m_socketName(std::move(socketName)), m_lockFile(std::move(lockFile)) {
  // Only the owner may connect.
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::handleConnection);
}

SingleInstanceGuard::~SingleInstanceGuard() {
  m_server.close();
  if (m_lockFd >= 0) ::close(m_lockFd);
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

std::filesystem::path SingleInstanceGuard::defaultLockFile() {
  return xdgDataHome() / "kelvra" / "instance.lock";
}

SingleInstanceGuard::LockState SingleInstanceGuard::takeLock() {
  std::string problem;
  try {
    ensurePrivateDirectory(m_lockFile.parent_path());
    const int fd = ::open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
      m_lockFd = fd;
      return LockState::taken;
    }
    const int error = errno;
    if (error == EAGAIN || error == EACCES) {
      // The holder names its socket once it listens, a moment after it locks.
      LockHolder holder;
      bool asked = false;
      QElapsedTimer waited;
      waited.start();
      while (true) {
        holder = readLockHolder(fd);
        QStringList sockets;
        if (!holder.socket.isEmpty()) sockets << holder.socket;
        if (!m_socketName.isEmpty() && !sockets.contains(m_socketName)) sockets << m_socketName;
        asked = askToActivate(sockets);
        if (asked || waited.elapsed() >= kListenPatienceMs) break;
        QThread::msleep(kRetryMs);
      }
      ::close(fd);
      const std::string who = holder.pid.empty() ? std::string() : " (pid " + holder.pid + ")";
      logLine(kLogComponent,
              asked ? "Kelvra is already running" + who + "; asked it to come to the front"
                    : "Kelvra is already running" + who +
                          " but did not answer; not starting a second one");
      return LockState::heldByOther;
    }
    ::close(fd);
    problem = std::strerror(error);
  } catch (const std::exception& error) {
    problem = error.what();
  }
  logLine(kLogComponent,
          "Cannot lock " + m_lockFile.string() + " (" + problem +
              "); a second launch is noticed only where it finds this one's socket",
          LogLevel::Warning);
  return LockState::unavailable;
}

void SingleInstanceGuard::writeLockFile() {
  const std::string text = std::to_string(::getpid()) + "\n" +
                           (isListening() ? m_server.fullServerName().toStdString() : "") + "\n";
  // Only informs a later launch; the lock itself is what counts.
  if (::ftruncate(m_lockFd, 0) != 0 || ::pwrite(m_lockFd, text.data(), text.size(), 0) < 0) {
    logLine(kLogComponent, "Cannot write " + m_lockFile.string() + ": " + std::strerror(errno),
            LogLevel::Warning);
  }
}

bool SingleInstanceGuard::askToActivate(const QStringList& sockets) const {
  for (const QString& name : sockets) {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(kConnectTimeoutMs)) continue;
    probe.write(activateMessage());
    probe.waitForBytesWritten(kConnectTimeoutMs);
    probe.disconnectFromServer();
    return true;
  }
  return false;
}

bool SingleInstanceGuard::claim() {
  const LockState lock = m_lockFile.empty() ? LockState::unavailable : takeLock();
  if (lock == LockState::heldByOther) return false;
  if (m_socketName.isEmpty()) {
    logLine(
        kLogComponent,
        lock == LockState::taken
            ? "No private folder for the single-instance socket: a second launch cannot bring this "
              "window to the front"
            : "No private folder for the single-instance socket: a second launch cannot be "
              "detected and would run beside this one",
        LogLevel::Warning);
    return true;
  }
  // One that could not take the lock may still listen here.
  if (askToActivate({m_socketName})) {
    logLine(kLogComponent, "Kelvra is already running; asked it to come to the front");
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_lockFd = -1;
    return false;
  }
  // Nobody answered: a socket file left by a crashed instance is stale.
  QLocalServer::removeServer(m_socketName);
  if (!m_server.listen(m_socketName)) {
    logLine(kLogComponent,
            "Could not listen for other launches (" + m_server.errorString().toStdString() + "): " +
                (lock == LockState::taken
                     ? "a second launch cannot bring this window to the front"
                     : "a second launch cannot be detected and would run beside this one"),
            LogLevel::Warning);
  }
  if (lock == LockState::taken) writeLockFile();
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
