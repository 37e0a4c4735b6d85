#include "platform/session/linux/logind_session_event_source.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

#include "base/log.h"
#include "platform/session/linux/session_dbus_names.h"

namespace kelvra::platform {

namespace names = dbus_names;

namespace {

constexpr const char* kLogComponent = "SessionEvents";
constexpr int kCallTimeoutMs = 3000;

QString qs(const char* text) { return QString::fromLatin1(text); }

void logFailure(const std::string& what, const QDBusConnection& bus) {
  std::string message = "Cannot watch " + what;
  if (bus.lastError().isValid()) message += ": " + bus.lastError().message().toStdString();
  logLine(kLogComponent, message, LogLevel::Warning);
}

}  // namespace

LogindSessionEventSource::LogindSessionEventSource(QDBusConnection systemBus, QDBusConnection sessionBus,
                                                   QString sessionId, QObject* parent)
    : QObject(parent), m_systemBus(std::move(systemBus)), m_sessionBus(std::move(sessionBus)) {
  if (m_systemBus.isConnected()) {
    m_watchingLogind = m_systemBus.connect(qs(names::kLogindService), qs(names::kLogindPath),
                                           qs(names::kLogindManagerInterface), qs(names::kPrepareForSleepSignal),
                                           this, SLOT(onPrepareForSleep(bool, QDBusMessage)));
    if (!m_watchingLogind) logFailure("logind PrepareForSleep", m_systemBus);

    m_sessionPath = resolveSessionPath(sessionId);
    if (!m_sessionPath.isEmpty()) {
      const bool lock = m_systemBus.connect(qs(names::kLogindService), m_sessionPath,
                                            qs(names::kLogindSessionInterface), qs(names::kLockSignal), this,
                                            SLOT(onLock(QDBusMessage)));
      const bool unlock = m_systemBus.connect(qs(names::kLogindService), m_sessionPath,
                                              qs(names::kLogindSessionInterface), qs(names::kUnlockSignal), this,
                                              SLOT(onUnlock(QDBusMessage)));
      const bool active = m_systemBus.connect(
          qs(names::kLogindService), m_sessionPath, qs(names::kPropertiesInterface),
          qs(names::kPropertiesChangedSignal), this,
          SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
      m_watchingSession = lock && unlock && active;
      if (!m_watchingSession) logFailure("the logind session " + m_sessionPath.toStdString(), m_systemBus);
    }
  } else {
    logLine(kLogComponent, "No system bus; sleep, lock and user switches are not seen", LogLevel::Warning);
  }

  if (m_sessionBus.isConnected()) {
    m_watchingScreenSaver = m_sessionBus.connect(qs(names::kScreenSaverService), qs(names::kScreenSaverPath),
                                                 qs(names::kScreenSaverInterface), qs(names::kActiveChangedSignal),
                                                 this, SLOT(onScreenSaverActiveChanged(bool, QDBusMessage)));
    if (!m_watchingScreenSaver) logFailure("the screen saver", m_sessionBus);
  } else {
    logLine(kLogComponent, "No session bus; the screen saver is not seen", LogLevel::Warning);
  }
}

LogindSessionEventSource::~LogindSessionEventSource() = default;

QString LogindSessionEventSource::resolveSessionPath(const QString& sessionId) {
  QString id = sessionId;
  if (id.isEmpty()) id = qEnvironmentVariable("XDG_SESSION_ID");
  QDBusMessage call;
  if (!id.isEmpty()) {
    call = QDBusMessage::createMethodCall(qs(names::kLogindService), qs(names::kLogindPath),
                                          qs(names::kLogindManagerInterface), qs(names::kGetSessionMethod));
    call << id;
  } else {
    call = QDBusMessage::createMethodCall(qs(names::kLogindService), qs(names::kLogindPath),
                                          qs(names::kLogindManagerInterface), qs(names::kGetSessionByPidMethod));
    call << static_cast<uint>(::getpid());
  }
  const QDBusReply<QDBusObjectPath> reply = m_systemBus.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid()) {
    logLine(kLogComponent,
            "No logind session found (" + reply.error().message().toStdString() +
                "); lock and user switches are not seen",
            LogLevel::Warning);
    return {};
  }
  return reply.value().path();
}

void LogindSessionEventSource::deliver(SessionEvent event, const char* signal, const QDBusMessage& message) {
  logLine(kLogComponent, std::string(sessionEventName(event)) + " (" + signal + " from " +
                             message.service().toStdString() + " " + message.path().toStdString() + ")");
  if (m_listener) m_listener(event);
}

void LogindSessionEventSource::onPrepareForSleep(bool start, const QDBusMessage& message) {
  deliver(start ? SessionEvent::willSleep : SessionEvent::didWake, "logind PrepareForSleep", message);
}

void LogindSessionEventSource::onLock(const QDBusMessage& message) {
  deliver(SessionEvent::locked, "logind session Lock", message);
}

void LogindSessionEventSource::onUnlock(const QDBusMessage& message) {
  deliver(SessionEvent::unlocked, "logind session Unlock", message);
}

void LogindSessionEventSource::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                          const QStringList&, const QDBusMessage& message) {
  if (interface != qs(names::kLogindSessionInterface)) return;
  // Screen lockers report their state through LockedHint; an unlock by
  // password sends no Unlock signal.
  if (const auto it = changed.constFind(qs(names::kLockedHintProperty)); it != changed.constEnd()) {
    deliver(it->toBool() ? SessionEvent::locked : SessionEvent::unlocked, "logind session LockedHint", message);
  }
  if (const auto it = changed.constFind(qs(names::kActiveProperty)); it != changed.constEnd()) {
    deliver(it->toBool() ? SessionEvent::becameActive : SessionEvent::resignedActive, "logind session Active",
            message);
  }
}

void LogindSessionEventSource::onScreenSaverActiveChanged(bool active, const QDBusMessage& message) {
  deliver(active ? SessionEvent::screenSaverOn : SessionEvent::screenSaverOff, "ScreenSaver ActiveChanged",
          message);
}

std::unique_ptr<SessionEventSource> createLinuxSessionEventSource() {
  return std::make_unique<LogindSessionEventSource>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
