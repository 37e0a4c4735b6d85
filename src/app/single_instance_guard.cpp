#include "app/single_instance_guard.h"

#include <fcntl.h>
#include <pwd.h>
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
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "base/process_identity.h"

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

// What the holder wrote, one per line: its pid, its socket (empty until it
// listens) and the tick its process started at. Empty fields when unreadable.
struct LockHolder {
  std::string pid;
  QString socket;
  std::string processStart;
};

LockHolder readLockHolder(int fd) {
  char buffer[4096];
  const ssize_t size = ::pread(fd, buffer, sizeof buffer - 1, 0);
  if (size <= 0) return {};
  std::vector<std::string> lines;
  std::string text(buffer, static_cast<size_t>(size));
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  LockHolder holder;
  if (lines.size() > 0) holder.pid = lines[0];
  if (lines.size() > 1 && !lines[1].empty() && lines[1].front() == '/')
    holder.socket = QString::fromStdString(lines[1]);
  if (lines.size() > 2) holder.processStart = lines[2];
  return holder;
}

// A whole positive decimal number, else 0.
std::int64_t positiveNumber(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoll(text);
}

std::string programOf(std::int64_t pid) {
  const auto program = processProgramName(pid);
  return program ? " (" + *program + ")" : std::string();
}

std::string userName(std::uint32_t uid) {
  if (const passwd* entry = ::getpwuid(uid); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
  return "uid " + std::to_string(uid);
}

// What holds a lock this process could not take.
struct Verdict {
  enum class Kind {
    free,          // let go meanwhile
    instance,      // a running Kelvra, as the file names it
    otherAccount,  // a running Kelvra of another user, as the file names it
    hidden,        // the process the file names lives, but cannot be inspected
    other,         // anything else
  } kind = Kind::other;
  LockHolder named;  // what the lock file says
  // other: why it is no running Kelvra, for the log; otherAccount: whose.
  std::string reason;
  // A lock owned by a process, which an instance never takes, or one the
  // file names a live Kelvra of another account for: no wait changes the
  // verdict.
  bool settled = false;
};

// A running Kelvra only when the file names a live process, at the start
// tick the file names, that runs this program: a pid alone may be anyone's
// now, and a socket may be anyone's too.
Verdict judge(int fd, const std::function<ProcessView(std::int64_t)>& viewProcess) {
  Verdict verdict;
  verdict.named = readLockHolder(fd);
  struct flock probe = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) {
    if (probe.l_type == F_UNLCK) {
      verdict.kind = Verdict::Kind::free;
      return verdict;
    }
    if (probe.l_pid > 0) {
      // A lock owned by a process (fcntl F_SETLK, lockf) names its holder;
      // an instance's never does.
      verdict.reason = "process " + std::to_string(probe.l_pid) + programOf(probe.l_pid);
      verdict.settled = true;
      return verdict;
    }
  }
  const std::string& namedPid = verdict.named.pid;
  const std::int64_t pid = positiveNumber(namedPid);
  const auto namedStart = static_cast<std::uint64_t>(positiveNumber(verdict.named.processStart));
  const ProcessView view = pid > 0 ? viewProcess(pid) : ProcessView{};
  const auto program = [&] { return view.program ? " (" + *view.program + ")" : std::string(); };
  const std::string own = processProgramName(::getpid()).value_or("");
  if (pid <= 0) {
    verdict.reason = "it names no process";
  } else if (!view.exists) {
    verdict.reason = "the process it names, " + namedPid + ", is gone";
  } else if (namedStart == 0) {
    verdict.reason = "it names process " + namedPid + program() + " without the tick it started at";
  } else if (!view.inspectable) {
    // Hidden (/proc mounted with hidepid, another user's): alive, nothing more.
    verdict.kind = Verdict::Kind::hidden;
  } else if (view.processStart != namedStart) {
    verdict.reason = "the process it names, " + namedPid + ", is gone; another process has its number now";
  } else if (view.owner && *view.owner != ::getuid()) {
    // Another user's program is hidden from us; the name it goes by is not.
    const bool kelvra = view.program ? *view.program == own : !own.empty() && view.name == own.substr(0, 15);
    if (kelvra) {
      verdict.kind = Verdict::Kind::otherAccount;
      verdict.reason = userName(*view.owner);
      verdict.settled = true;
    } else {
      verdict.reason = "the process it names, " + namedPid + ", runs " + view.program.value_or(view.name) +
                       " under another account";
    }
  } else if (!view.program) {
    verdict.kind = Verdict::Kind::hidden;
  } else if (*view.program != own) {
    verdict.reason = "the process it names, " + namedPid + ", runs " + *view.program;
  } else {
    verdict.kind = Verdict::Kind::instance;
  }
  return verdict;
}

// Says what holds the lock, which is no running instance of this account.
void logRefusal(const std::filesystem::path& lockFile, const Verdict& verdict) {
  const std::string file = lockFile.string();
  // The holder names itself in the file as it takes the lock: what can be
  // told of it is all there is to say.
  if (verdict.kind == Verdict::Kind::otherAccount) {
    logLine(kLogComponent,
            "Cannot start: " + file + " is held by Kelvra of another account (" + verdict.reason + ", pid " +
                verdict.named.pid +
                "); one data folder takes one Kelvra at a time, so this one can start once that one quits",
            LogLevel::Error);
    return;
  }
  if (verdict.settled) {
    logLine(kLogComponent,
            "Cannot start: " + file + " is locked by " + verdict.reason +
                ", which is not Kelvra; Kelvra can start once that process lets it go",
            LogLevel::Error);
    return;
  }
  if (verdict.kind == Verdict::Kind::hidden) {
    logLine(kLogComponent,
            "Cannot start: " + file + " is locked, and the holder it names is a process (pid " + verdict.named.pid +
                ") that cannot be inspected, maybe Kelvra of another account; Kelvra can start once it lets "
                "the lock go",
            LogLevel::Error);
    return;
  }
  // An open-file-description lock names no owner: the processes that hold
  // it are found among this user's open files.
  std::string holders;
  for (const std::int64_t pid : processesLocking(lockFile))
    holders += (holders.empty() ? "" : ", ") + std::to_string(pid) + programOf(pid);
  if (!holders.empty()) {
    logLine(kLogComponent,
            "Cannot start: " + file + " is locked by process " + holders +
                ", not by a running Kelvra (" + verdict.reason +
                "); Kelvra can start once that process lets it go",
            LogLevel::Error);
    return;
  }
  logLine(kLogComponent,
          "Cannot start: " + file + " is locked, but not by a running Kelvra (" + verdict.reason +
              "); Kelvra can start once whatever holds it lets it go",
          LogLevel::Error);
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
      // Named at once, so that a launch in the next moment knows the holder.
      writeLockFile();
      return LockState::taken;
    }
    const int error = errno;
    if (error == EAGAIN || error == EACCES) {
      // The holder names itself at once and its socket once it listens, a
      // moment after it locks. Only a running Kelvra is asked to come to
      // the front: a socket the file names may be any program's.
      Verdict verdict;
      QElapsedTimer waited;
      waited.start();
      while (true) {
        verdict = judge(fd, m_viewProcess);
        if (verdict.kind == Verdict::Kind::free) {
          // An instance that quit while we looked: ours now, if still free.
          struct flock lock = wholeFile(F_WRLCK);
          if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
            m_lockFd = fd;
            writeLockFile();
            return LockState::taken;
          }
        } else if (verdict.kind == Verdict::Kind::instance) {
          QStringList sockets;
          if (!verdict.named.socket.isEmpty()) sockets << verdict.named.socket;
          if (!m_socketName.isEmpty() && !sockets.contains(m_socketName)) sockets << m_socketName;
          if (askToActivate(sockets)) {
            ::close(fd);
            logLine(kLogComponent, "Kelvra is already running (pid " + verdict.named.pid +
                                       "); asked it to come to the front");
            return LockState::heldByInstance;
          }
        } else if (verdict.settled) {
          break;
        }
        if (waited.elapsed() >= kListenPatienceMs) break;
        QThread::msleep(kRetryMs);
      }
      if (verdict.kind == Verdict::Kind::instance) {
        ::close(fd);
        logLine(kLogComponent, "Kelvra is already running (pid " + verdict.named.pid +
                                   ") but did not answer; not starting a second one");
        return LockState::heldByInstance;
      }
      ::close(fd);
      logRefusal(m_lockFile, verdict);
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
                           (isListening() ? m_server.fullServerName().toStdString() : "") + "\n" +
                           std::to_string(ProcessIdentity::current().processStart) + "\n";
  // Only informs a later launch; the lock itself is what counts. Written
  // before it is cut to size, so a reader never finds it empty.
  if (::pwrite(m_lockFd, text.data(), text.size(), 0) < 0 ||
      ::ftruncate(m_lockFd, static_cast<off_t>(text.size())) != 0) {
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

SingleInstanceGuard::Claim SingleInstanceGuard::claim() {
  const LockState lock = m_lockFile.empty() ? LockState::unavailable : takeLock();
  if (lock == LockState::heldByInstance) return Claim::anotherRuns;
  if (lock == LockState::heldByOther) return Claim::lockedByOther;
  if (m_socketName.isEmpty()) {
    logLine(
        kLogComponent,
        lock == LockState::taken
            ? "No private folder for the single-instance socket: a second launch cannot bring this "
              "window to the front"
            : "No private folder for the single-instance socket: a second launch cannot be "
              "detected and would run beside this one",
        LogLevel::Warning);
    return Claim::primary;
  }
  // One that could not take the lock may still listen here.
  if (askToActivate({m_socketName})) {
    logLine(kLogComponent, "Kelvra is already running; asked it to come to the front");
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_lockFd = -1;
    return Claim::anotherRuns;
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
  return Claim::primary;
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
