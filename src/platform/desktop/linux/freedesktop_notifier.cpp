#include "platform/desktop/linux/freedesktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <QVariantMap>

#include "base/log.h"
#include "platform/desktop/linux/desktop_dbus_names.h"

namespace kelvra::platform {

namespace names = desktop_names;

namespace {
constexpr const char* kLogComponent = "Notifications";
QString qs(const char* text) { return QString::fromLatin1(text); }
}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection sessionBus, int callTimeoutMs, QObject* parent)
    : QObject(parent), m_bus(std::move(sessionBus)), m_callTimeoutMs(callTimeoutMs) {}

void FreedesktopNotifier::notify(const DesktopNotification& notification, Completion done) {
  if (!m_bus.isConnected()) {
    logLine(kLogComponent, "No session bus: a notification was not shown", LogLevel::Warning);
    QTimer::singleShot(0, this, [done = std::move(done)] {
      if (done) done(false);
    });
    return;
  }
  auto call = QDBusMessage::createMethodCall(qs(names::kNotificationsService), qs(names::kNotificationsPath),
                                             qs(names::kNotificationsInterface), qs(names::kNotifyMethod));
  const QVariantMap hints{{qs(names::kDesktopEntryHint), qs(names::kDesktopEntryName)},
                          {qs(names::kUrgencyHint), QVariant::fromValue<uchar>(names::kNormalUrgency)}};
  call << qs(names::kApplicationName) << 0u << QString() << notification.summary
       << notification.body << QStringList() << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_callTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    const bool shown = !watcher->isError();
    if (!shown) {
      const QDBusError error = watcher->error();
      logLine(kLogComponent,
              "No notification server showed a notification (" + error.name().toStdString() + ": " +
                  error.message().toStdString() + ")",
              LogLevel::Warning);
    }
    if (done) done(shown);
  });
}

std::unique_ptr<DesktopNotifier> createLinuxDesktopNotifier() {
  return std::make_unique<FreedesktopNotifier>(QDBusConnection::sessionBus());
}

}  // namespace kelvra::platform
