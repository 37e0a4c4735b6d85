#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/process_identity.h"

namespace kelvra {

// Keeps one running application per data folder. Two locks say whether
// another instance runs:
//
// - `instance.lock` in the data folder, held with an open-file-description
//   write lock for the life of the process (the kernel drops it when the
//   process dies, however it dies). Every launch of the same user agrees on
//   this file whatever its environment, and the data folder is what two
//   trackers must not share. The file names the holder's pid and socket.
//   The command-line tool tests this lock to tell a live session from one a
//   dead process left.
// - An owner-only local socket, where the first instance listens; a later
//   launch connects (to the socket the lock file names, else its own),
//   sends "activate" and exits, and the running one raises its main window.
//   This is the way back to the window in the "hidden" visibility mode.
//
// The socket lives in $XDG_RUNTIME_DIR when that is a private folder of this
// user. Without one (sudo, cron, containers, a bare ssh login) it lives in a
// private 0700 folder of its own under the cache folder. When neither the
// lock nor a socket can be had, claim() says once that a second instance
// cannot be detected and lets this one run.
//
// A held lock means another instance only when the holder is one: the pid
// the file names is alive, started at the tick the file names, and runs
// this program. Only then is a socket asked to raise the window. Any other
// holder (another program's lock on the file, a stale pid, a pid without
// its tick, whatever socket the file names) is named as plainly as it can
// be, and this launch fails: Kelvra of another account (as sudo with HOME
// kept starts one) is named so, and a process whose /proc entry is hidden
// is one that cannot be inspected, never one that is gone.
class SingleInstanceGuard : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    primary,         // this process runs (it holds the lock, or no other instance can be detected)
    anotherRuns,     // another instance runs; it has been asked to come to the front when it could be reached
    lockedByOther,   // the lock is held by something that is not a running instance: do not run
  };

  explicit SingleInstanceGuard(QString socketName = defaultSocketName(),
                               std::filesystem::path lockFile = defaultLockFile(),
                               QObject* parent = nullptr);
  ~SingleInstanceGuard() override;

  // Logs what it found.
  Claim claim();
  bool isListening() const { return m_server.isListening(); }
  bool holdsLock() const { return m_lockFd >= 0; }

  // The socket path for this user; empty when no private folder can be had.
  static QString defaultSocketName();
  // $XDG_DATA_HOME/kelvra/instance.lock (nothing is created until claim()).
  static std::filesystem::path defaultLockFile();
  static QByteArray activateMessage() { return QByteArrayLiteral("activate\n"); }

  // How processes are looked at; viewProcess unless replaced (tests).
  void setProcessViewer(std::function<ProcessView(std::int64_t pid)> viewer) { m_viewProcess = std::move(viewer); }

 Q_SIGNALS:
  void activationRequested();

 private:
  enum class LockState { taken, heldByInstance, heldByOther, unavailable };
  LockState takeLock();
  void writeLockFile();
  // Asks a running instance to show its window; answers whether one listened.
  bool askToActivate(const QStringList& sockets) const;
  void handleConnection();

  QString m_socketName;
  std::filesystem::path m_lockFile;
  std::function<ProcessView(std::int64_t pid)> m_viewProcess = viewProcess;
  int m_lockFd = -1;
  QLocalServer m_server;
};

}  // namespace kelvra
