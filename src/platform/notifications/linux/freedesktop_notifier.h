#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <optional>
#include <utility>
#include <vector>

#include "platform/notifications/desktop_notifier.h"

namespace kelvra::platform {

// Notify and CloseNotification as asynchronous calls; ActionInvoked and
// NotificationClosed are taken only from the owner of the server's name.
// The body is escaped (&, <, >) for a server that reads it as markup (its
// capabilities are asked before the first notification, and again when
// another server takes the name), and sent as it is to one that does not.
// Every notification carries the application's icon: its name or address
// as app_icon, else its pixels as the "image-data" hint.
class FreedesktopNotifier final : public DesktopNotifier {
  Q_OBJECT

 public:
  FreedesktopNotifier(QDBusConnection bus, QString applicationName, NotificationIcon icon = {},
                      QObject* parent = nullptr);

  bool isAvailable() const override { return m_bus.isConnected(); }
  void notify(const DesktopNotification& notification, Completion done) override;
  void close(quint32 id) override;

 private Q_SLOTS:
  void onActionInvoked(quint32 id, const QString& actionKey);
  void onNotificationClosed(quint32 id, quint32 reason);

 private:
  void askCapabilities();
  void send(const DesktopNotification& notification, Completion done, bool escapeBody);

  QDBusConnection m_bus;
  QString m_applicationName;
  NotificationIcon m_icon;
  // Whether the current server reads markup; unknown until it answered.
  std::optional<bool> m_readsMarkup;
  bool m_askingCapabilities = false;
  std::vector<std::pair<DesktopNotification, Completion>> m_waiting;
};

}  // namespace kelvra::platform
