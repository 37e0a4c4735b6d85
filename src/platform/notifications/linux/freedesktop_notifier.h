#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/notifications/desktop_notifier.h"

namespace kelvra::platform {

// Notify and CloseNotification as asynchronous calls; ActionInvoked and
// NotificationClosed are taken only from the owner of the server's name.
// The body is escaped (&, <, >), since servers may read it as markup.
class FreedesktopNotifier final : public DesktopNotifier {
  Q_OBJECT

 public:
  FreedesktopNotifier(QDBusConnection bus, QString applicationName, QObject* parent = nullptr);

  bool isAvailable() const override { return m_bus.isConnected(); }
  void notify(const DesktopNotification& notification, Completion done) override;
  void close(quint32 id) override;

 private Q_SLOTS:
  void onActionInvoked(quint32 id, const QString& actionKey);
  void onNotificationClosed(quint32 id, quint32 reason);

 private:
  QDBusConnection m_bus;
  QString m_applicationName;
};

}  // namespace kelvra::platform
