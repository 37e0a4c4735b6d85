#pragma once

#include <QDBusConnection>
#include <QObject>

#include "platform/desktop/notifier.h"

namespace kelvra::platform {

// Notify on org.freedesktop.Notifications: application name "Kelvra", the
// desktop entry "kelvra" as hint (servers take the icon from it), no actions,
// the server's own expiry.
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
  Q_OBJECT
 public:
  explicit FreedesktopNotifier(QDBusConnection sessionBus, int callTimeoutMs = 5000, QObject* parent = nullptr);
  void notify(const DesktopNotification& notification, Completion done) override;

 private:
  QDBusConnection m_bus;
  int m_callTimeoutMs;
};

}  // namespace kelvra::platform
