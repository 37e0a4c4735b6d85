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
// GetActive of a screen saver that is there answers at once; one that hangs
// must not hold the start for long.
constexpr int kScreenSaverTimeoutMs = 1000;

QString qs(const char* text) { return QString::fromLatin1(text); }

std::string describeChange(const SessionStateChange& change) {
  return std::string(pauseReasonName(change.reason)) + (change.holds ? " holds" : " ends");
}

}  // namespace

LogindSessionEventSource::LogindSessionEventSource(QDBusConnection systemBus, QDBusConnection sessionBus,
                                                   QString sessionId, QObject* parent)
    : QObject(parent), m_systemBus(std::move(systemBus)), m_sessionBus(std::move(sessionBus)) {
  if (m_systemBus.isConnected()) {
    m_watchingLogind = watch(m_systemBus, names::kLogindService, qs(names::kLogindPath),
                             names::kLogindManagerInterface, names::kPrepareForSleepSignal,
                             SLOT(onPrepareForSleep(bool, QDBusMessage)), "logind PrepareForSleep");
    m_sessionPath = resolveSessionPath(sessionId);
    if (!m_sessionPath.isEmpty()) {
      const std::string session = "the logind session " + m_sessionPath.toStdString();
      const bool lock =
          watch(m_systemBus, names::kLogindService, m_sessionPath, names::kLogindSessionInterface,
                names::kLockSignal, SLOT(onLock(QDBusMessage)), "Lock of " + session);
      const bool unlock =
          watch(m_systemBus, names::kLogindService, m_sessionPath, names::kLogindSessionInterface,
                names::kUnlockSignal, SLOT(onUnlock(QDBusMessage)), "Unlock of " + session);
      const bool properties =
          watch(m_systemBus, names::kLogindService, m_sessionPath, names::kPropertiesInterface,
                names::kPropertiesChangedSignal,
                SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)),
                "LockedHint and Active of " + session);
      m_watchingSession = lock && unlock && properties;
    }
  } else {
    logLine(kLogComponent, "No system bus; sleep, lock and user switches are not seen", LogLevel::Warning);
  }

  if (m_sessionBus.isConnected()) {
    m_watchingScreenSaver =
        watch(m_sessionBus, names::kScreenSaverService, qs(names::kScreenSaverPath),
              names::kScreenSaverInterface, names::kActiveChangedSignal,
              SLOT(onScreenSaverActiveChanged(bool, QDBusMessage)), "the screen saver");
  } else {
    logLine(kLogComponent, "No session bus; the screen saver is not seen", LogLevel::Warning);
  }
}

LogindSessionEventSource::~LogindSessionEventSource() = default;

bool LogindSessionEventSource::watch(QDBusConnection& bus, const char* service, const QString& path,
                                     const char* interface, const char* signal, const char* slot,
                                     const std::string& what) {
  if (bus.connect(qs(service), path, qs(interface), qs(signal), this, slot)) return true;
  std::string message = "Cannot watch " + what;
  if (bus.lastError().isValid()) message += ": " + bus.lastError().message().toStdString();
  logLine(kLogComponent, message, LogLevel::Warning);
  return false;
}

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

PauseReasons LogindSessionEventSource::currentPauseReasons() {
  PauseReasons reasons;
  if (m_systemBus.isConnected() && !m_sessionPath.isEmpty()) {
    auto call =
        QDBusMessage::createMethodCall(qs(names::kLogindService), m_sessionPath,
                                       qs(names::kPropertiesInterface), qs(names::kGetAllMethod));
    call << qs(names::kLogindSessionInterface);
    const QDBusReply<QVariantMap> reply = m_systemBus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.isValid()) {
      const QVariantMap properties = reply.value();
      reasons.set(PauseReason::locked,
                  properties.value(qs(names::kLockedHintProperty), false).toBool());
      reasons.set(PauseReason::inactive,
                  !properties.value(qs(names::kActiveProperty), true).toBool());
    } else {
      logLine(kLogComponent,
              "Cannot read LockedHint and Active of " + m_sessionPath.toStdString() + ": " +
                  reply.error().message().toStdString(),
              LogLevel::Warning);
    }
  }
  if (m_sessionBus.isConnected()) {
    auto call = QDBusMessage::createMethodCall(
        qs(names::kScreenSaverService), qs(names::kScreenSaverPath),
        qs(names::kScreenSaverInterface), qs(names::kGetActiveMethod));
    call.setAutoStartService(false);  // asking must not start one
    const QDBusReply<bool> reply = m_sessionBus.call(call, QDBus::Block, kScreenSaverTimeoutMs);
    // No screen saver, or one without GetActive: nothing holds.
    if (reply.isValid()) reasons.set(PauseReason::screenSaver, reply.value());
  }
  logLine(kLogComponent,
          "At start: " + reasons.describe() + " (session " +
              (m_sessionPath.isEmpty() ? std::string("unknown") : m_sessionPath.toStdString()) +
              ")");
  return reasons;
}

void LogindSessionEventSource::deliver(std::initializer_list<SessionStateChange> changes,
                                       const char* signal, const QDBusMessage& message) {
  std::string text;
  for (const auto& change : changes) text += (text.empty() ? "" : ", ") + describeChange(change);
  logLine(kLogComponent, text + " (" + signal + " from " + message.service().toStdString() + " " +
                             message.path().toStdString() + ")");
  if (!m_listener) return;
  for (const auto& change : changes) m_listener(change);
}

void LogindSessionEventSource::onPrepareForSleep(bool start, const QDBusMessage& message) {
  deliver({{PauseReason::asleep, start}}, "logind PrepareForSleep", message);
}

void LogindSessionEventSource::onLock(const QDBusMessage& message) {
  deliver({{PauseReason::lockRequested, true}}, "logind session Lock", message);
}

void LogindSessionEventSource::onUnlock(const QDBusMessage& message) {
  deliver({{PauseReason::lockRequested, false}, {PauseReason::locked, false}},
          "logind session Unlock", message);
}

void LogindSessionEventSource::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                          const QStringList&, const QDBusMessage& message) {
  if (interface != qs(names::kLogindSessionInterface)) return;
  if (const auto it = changed.constFind(qs(names::kLockedHintProperty)); it != changed.constEnd()) {
    // The locker's word settles an earlier Lock request either way.
    deliver({{PauseReason::locked, it->toBool()}, {PauseReason::lockRequested, false}},
            "logind session LockedHint", message);
  }
  if (const auto it = changed.constFind(qs(names::kActiveProperty)); it != changed.constEnd()) {
    deliver({{PauseReason::inactive, !it->toBool()}}, "logind session Active", message);
  }
}

void LogindSessionEventSource::onScreenSaverActiveChanged(bool active, const QDBusMessage& message) {
  deliver({{PauseReason::screenSaver, active}}, "ScreenSaver ActiveChanged", message);
}

std::unique_ptr<SessionEventSource> createLinuxSessionEventSource() {
  return std::make_unique<LogindSessionEventSource>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
