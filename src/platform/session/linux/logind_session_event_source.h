#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <initializer_list>

#include "platform/session/session_event_source.h"

class QDBusMessage;

namespace kelvra::platform {

// Sleep, lock and user switch from logind, screen blanking from the screen
// saver. Every signal is matched against the current owner of its bus name
// (QtDBus binds a service-qualified match to the name's owner), so another
// client cannot pause tracking by sending a look-alike signal. Each change is
// logged with the signal and the sender it came from.
//
// logind's Lock signal only asks the session's locker to lock; the locker
// then reports LockedHint=true, and an unlock by password sends no Unlock
// signal, only LockedHint=false. So Lock sets `lockRequested`, LockedHint sets
// `locked` (and settles the request either way), Unlock ends both.
class LogindSessionEventSource final : public QObject, public SessionEventSource {
  Q_OBJECT
 public:
  // `systemBus` carries logind, `sessionBus` the screen saver; tests pass one
  // private bus for both. `sessionId` is the logind session to follow
  // (empty: $XDG_SESSION_ID, else the session of this process).
  LogindSessionEventSource(QDBusConnection systemBus, QDBusConnection sessionBus, QString sessionId = {},
                           QObject* parent = nullptr);
  ~LogindSessionEventSource() override;

  void setListener(Listener listener) override { m_listener = std::move(listener); }
  // The session's LockedHint and Active properties and the screen saver's
  // GetActive (never starting a screen saver that is not running).
  PauseReasons currentPauseReasons() override;

  // The object path of the followed session, empty when none was found.
  QString sessionPath() const { return m_sessionPath; }
  bool isWatchingLogind() const { return m_watchingLogind; }
  bool isWatchingSession() const { return m_watchingSession; }
  bool isWatchingScreenSaver() const { return m_watchingScreenSaver; }

 private Q_SLOTS:
  void onPrepareForSleep(bool start, const QDBusMessage& message);
  void onLock(const QDBusMessage& message);
  void onUnlock(const QDBusMessage& message);
  void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated, const QDBusMessage& message);
  void onScreenSaverActiveChanged(bool active, const QDBusMessage& message);

 private:
  QString resolveSessionPath(const QString& sessionId);
  // Connects one signal and logs a failure; answers whether it is watched.
  bool watch(QDBusConnection& bus, const char* service, const QString& path, const char* interface,
             const char* signal, const char* slot, const std::string& what);
  // Reports the changes in order (a reason that starts to hold before one
  // that ends, so one signal never lets tracking resume for an instant).
  void deliver(std::initializer_list<SessionStateChange> changes, const char* signal,
               const QDBusMessage& message);

  QDBusConnection m_systemBus;
  QDBusConnection m_sessionBus;
  QString m_sessionPath;
  bool m_watchingLogind = false;
  bool m_watchingSession = false;
  bool m_watchingScreenSaver = false;
  Listener m_listener;
};

}  // namespace kelvra::platform
