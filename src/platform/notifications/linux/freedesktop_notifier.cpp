#include "platform/notifications/linux/freedesktop_notifier.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QTimer>

#include "base/log.h"
#include "platform/notifications/linux/notification_dbus_names.h"

namespace kelvra::platform {

namespace names = notification_names;

namespace {

QString qs(const char* text) { return QString::fromLatin1(text); }

// The server answers quickly or not at all; a hung one must not keep a
// completion waiting for D-Bus's default of 25 s.
constexpr int kCallTimeoutMs = 5000;

// The "image-data" hint: (width, height, rowstride, has alpha, bits per
// sample, channels, bytes).
QDBusArgument imageData(const NotificationImage& image) {
  QDBusArgument argument;
  argument.beginStructure();
  argument << qint32(image.width) << qint32(image.height) << qint32(image.width * 4) << true
           << qint32(8) << qint32(4) << image.rgba;
  argument.endStructure();
  return argument;
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QString applicationName,
                                         NotificationIcon icon, QObject* parent)
    : DesktopNotifier(parent),
      m_bus(std::move(bus)),
      m_applicationName(std::move(applicationName)),
      m_icon(std::move(icon)) {
  if (!m_bus.isConnected()) {
    logLine("DesktopNotifier", "No session bus; notifications are not shown", LogLevel::Warning);
    return;
  }
  const bool invoked = m_bus.connect(qs(names::kService), qs(names::kPath), qs(names::kInterface),
                                     qs(names::kActionInvokedSignal), this, SLOT(onActionInvoked(quint32, QString)));
  const bool closed = m_bus.connect(qs(names::kService), qs(names::kPath), qs(names::kInterface),
                                    qs(names::kNotificationClosedSignal), this,
                                    SLOT(onNotificationClosed(quint32, quint32)));
  if (!invoked || !closed)
    logLine("DesktopNotifier", "Cannot watch the notification server's answers", LogLevel::Warning);
  // Another server may read the body differently.
  auto* watcher = new QDBusServiceWatcher(qs(names::kService), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { m_readsMarkup.reset(); });
}

void FreedesktopNotifier::notify(const DesktopNotification& notification, Completion done) {
  if (!m_bus.isConnected()) {
    // Never from inside the call.
    QTimer::singleShot(0, this, [done = std::move(done)] { done(0, QStringLiteral("No session bus is available.")); });
    return;
  }
  if (m_readsMarkup) {
    send(notification, std::move(done), *m_readsMarkup);
    return;
  }
  m_waiting.emplace_back(notification, std::move(done));
  askCapabilities();
}

void FreedesktopNotifier::askCapabilities() {
  if (m_askingCapabilities) return;
  m_askingCapabilities = true;
  const QDBusMessage call = QDBusMessage::createMethodCall(qs(names::kService), qs(names::kPath),
                                                           qs(names::kInterface), qs(names::kGetCapabilitiesMethod));
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    m_askingCapabilities = false;
    const QDBusPendingReply<QStringList> reply = *w;
    // No answer: nothing is kept, and the notifications go out plain (a
    // server that is not there fails them with its own error).
    const bool readsMarkup = !reply.isError() && reply.value().contains(qs(names::kBodyMarkupCapability));
    if (!reply.isError()) m_readsMarkup = readsMarkup;
    auto waiting = std::exchange(m_waiting, {});
    for (auto& [notification, done] : waiting) send(notification, std::move(done), readsMarkup);
  });
}

void FreedesktopNotifier::send(const DesktopNotification& notification, Completion done, bool escapeBody) {
  QDBusMessage call = QDBusMessage::createMethodCall(qs(names::kService), qs(names::kPath), qs(names::kInterface),
                                                     qs(names::kNotifyMethod));
  QVariantMap hints = notification.hints;
  if (m_icon.nameOrUri.isEmpty() && !m_icon.image.isNull() &&
      !hints.contains(qs(names::kImageDataHint))) {
    hints.insert(qs(names::kImageDataHint), QVariant::fromValue(imageData(m_icon.image)));
  }
  call << m_applicationName << quint32(0) << m_icon.nameOrUri << notification.summary
       << (escapeBody ? notification.body.toHtmlEscaped() : notification.body)
       << notification.actions << hints << qint32(notification.expireTimeoutMs);
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<quint32> reply = *w;
    if (reply.isError()) {
      done(0, reply.error().message().isEmpty() ? QStringLiteral("The notification server did not answer.")
                                                : reply.error().message());
      return;
    }
    done(reply.value(), QString());
  });
}

void FreedesktopNotifier::close(quint32 id) {
  if (!m_bus.isConnected() || id == 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(qs(names::kService), qs(names::kPath), qs(names::kInterface),
                                                     qs(names::kCloseNotificationMethod));
  call << id;
  m_bus.asyncCall(call, kCallTimeoutMs);
}

void FreedesktopNotifier::onActionInvoked(quint32 id, const QString& actionKey) {
  Q_EMIT actionInvoked(id, actionKey);
}

void FreedesktopNotifier::onNotificationClosed(quint32 id, quint32 reason) {
  Q_EMIT notificationClosed(id, reason);
}

std::unique_ptr<DesktopNotifier> createLinuxDesktopNotifier(const QString& applicationName,
                                                            NotificationIcon icon) {
  return std::make_unique<FreedesktopNotifier>(QDBusConnection::sessionBus(), applicationName,
                                               std::move(icon));
}

}  // namespace kelvra::platform
