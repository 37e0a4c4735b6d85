#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_automation/automation_pending_export_notifications.h"
#include "platform/notifications/desktop_notifier.h"

namespace kelvra {

// The desktop has no notification server to hand a notification to.
class DesktopNotificationUnavailable : public std::runtime_error {
 public:
  DesktopNotificationUnavailable() : std::runtime_error("No notification service is available.") {}
};

// The pending-export notifications' user-notification centre on a desktop
// notifier (org.freedesktop.Notifications in the application).
//
// The server keeps no schedule and no user info, so this object does: a
// delayed request waits on a timer here (removePendingRequests stops it),
// and each shown notification's identifier and user info are kept by the
// server's id until the server reports it closed. A click on it (the
// "default" action, labelled `openActionLabel`) reaches `opened` with the
// identifier and user info, ready for the tap router.
//
// Main thread, never blocking it: add() hands the request over and returns.
// It throws DesktopNotificationUnavailable when there is no server to ask;
// a later refusal by the server reaches `deliveryFailed` (and the log).
class DesktopUserNotificationCenter final : public QObject,
                                            public ExportAutomationKit::AutomationUserNotificationCentering {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(const std::string& identifier, const nlohmann::json& userInfo)> opened;
    // The server's reason: 1 expired, 2 dismissed, 3 closed by a call, 4 other.
    std::function<void(const std::string& identifier, unsigned reason)> closed;
    std::function<void(const std::string& identifier, const std::string& error)> deliveryFailed;
  };

  DesktopUserNotificationCenter(platform::DesktopNotifier& notifier, QString openActionLabel,
                                Callbacks callbacks, QObject* parent = nullptr);
  ~DesktopUserNotificationCenter() override;

  void add(const ExportAutomationKit::AutomationNotificationRequest& request) override;
  void removePendingRequests(const std::vector<std::string>& identifiers) override;
  void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;

  // Requests waiting for their delay, and notifications the server shows.
  std::size_t pendingCount() const { return m_pending.size(); }
  std::size_t shownCount() const { return m_shown.size(); }

 private:
  struct Shown {
    std::string identifier;
    ExportAutomationKit::AutomationUserInfo userInfo;
  };

  void deliver(const ExportAutomationKit::AutomationNotificationRequest& request);
  void onActionInvoked(quint32 id, const QString& actionKey);
  void onClosed(quint32 id, quint32 reason);

  platform::DesktopNotifier& m_notifier;
  QString m_openActionLabel;
  Callbacks m_callbacks;
  std::map<std::string, std::unique_ptr<QTimer>> m_pending;
  std::map<quint32, Shown> m_shown;
  // Bumped by removeDeliveredNotifications: a notification whose Notify was
  // on its way then is closed as soon as its id arrives.
  std::map<std::string, quint64> m_removals;
};

}  // namespace kelvra
