#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "export_automation/automation_pending_export_request.h"

namespace kelvra::ExportAutomationKit {

// The texts that tie user notifications to pending exports; all supplied by
// the host.
struct AutomationPendingExportNotificationConfiguration {
  AutomationPendingExportNotificationIdentifierFactory identifierFactory;
  std::string typeValue;
  std::string typeUserInfoKey;
  std::string requestIDUserInfoKey;
  std::string sourceUserInfoKey;
  std::string reasonUserInfoKey;
  std::string categoryIdentifier;
  std::string threadIdentifier;

  // An absent thread identifier becomes the category identifier. Throws
  // std::invalid_argument when the type, request-id and source keys are not
  // three different texts.
  AutomationPendingExportNotificationConfiguration(
      AutomationPendingExportNotificationIdentifierFactory factory, std::string typeValue,
      std::string typeUserInfoKey, std::string requestIDUserInfoKey, std::string sourceUserInfoKey,
      std::string reasonUserInfoKey, std::string categoryIdentifier,
      std::optional<std::string> threadIdentifier = std::nullopt);
  bool operator==(const AutomationPendingExportNotificationConfiguration&) const = default;
};

using AutomationUserInfo = std::map<std::string, std::string>;

struct AutomationPendingExportNotificationPayload {
  AutomationUUID requestID;
  AutomationPendingExportSource source = AutomationPendingExportSource::scheduled;
  std::optional<AutomationPendingExportReason> reason;

  static AutomationPendingExportNotificationPayload fromRequest(
      const AutomationPendingExportRequest& request) {
    return {request.id(), request.source(), request.reason()};
  }
  // Parses a delivered notification's user info (values of any JSON kind);
  // nothing when it does not describe a pending export.
  static std::optional<AutomationPendingExportNotificationPayload> fromUserInfo(
      const nlohmann::json& userInfo,
      const AutomationPendingExportNotificationConfiguration& configuration);

  AutomationUserInfo userInfo(
      const AutomationPendingExportNotificationConfiguration& configuration) const;
  bool operator==(const AutomationPendingExportNotificationPayload&) const = default;
};

struct AutomationPendingExportNotificationTapRoute {
  enum class Kind { pendingExport, legacyScheduledExportReminder };
  Kind kind = Kind::pendingExport;
  std::optional<AutomationPendingExportNotificationPayload> payload;  // pendingExport only

  static AutomationPendingExportNotificationTapRoute pendingExport(
      AutomationPendingExportNotificationPayload payload) {
    return {Kind::pendingExport, std::move(payload)};
  }
  static AutomationPendingExportNotificationTapRoute legacyScheduledExportReminder() {
    return {Kind::legacyScheduledExportReminder, std::nullopt};
  }
  bool operator==(const AutomationPendingExportNotificationTapRoute&) const = default;
};

struct AutomationPendingExportNotificationTapRouter {
  AutomationPendingExportNotificationConfiguration configuration;
  std::function<bool(const std::string&)> isLegacyScheduledExportReminderIdentifier;

  std::optional<AutomationPendingExportNotificationTapRoute> route(
      const std::string& identifier, const nlohmann::json& userInfo) const;
};

struct AutomationPendingExportNotificationPlan {
  std::string identifier;
  AutomationUserInfo userInfo;
  std::optional<double> triggerInterval;  // seconds; absent means at once
  std::string categoryIdentifier;
  std::string threadIdentifier;
  bool operator==(const AutomationPendingExportNotificationPlan&) const = default;
};

struct AutomationPendingExportFallbackNotificationPlanner {
  AutomationPendingExportNotificationConfiguration configuration;
  double fallbackDelay = 0;  // seconds after the scheduled fire time
  AutomationClock now;

  std::string notificationIdentifier(const AutomationUUID& id) const {
    return configuration.identifierFactory.identifier(id);
  }
  std::optional<double> triggerInterval(const AutomationPendingExportRequest& request) const;
  AutomationPendingExportNotificationPlan makePlan(
      const AutomationPendingExportRequest& request) const;
  AutomationPendingExportNotificationPlan makeImmediatePlan(
      const AutomationPendingExportRequest& request) const;
};

// What the platform seam delivers: a notification with an identifier,
// content and an optional one-shot delay.
struct AutomationNotificationContent {
  std::string title;
  std::string body;
  std::optional<std::string> sound;  // platform sound name; absent means silent
  std::string categoryIdentifier;
  std::string threadIdentifier;
  AutomationUserInfo userInfo;
  bool operator==(const AutomationNotificationContent&) const = default;
};

struct AutomationNotificationRequest {
  std::string identifier;
  AutomationNotificationContent content;
  std::optional<double> triggerInterval;  // non-repeating; absent means at once
  bool operator==(const AutomationNotificationRequest&) const = default;
};

struct AutomationPendingExportNotificationContentConfiguration {
  std::string title;
  std::string body;
  std::optional<std::string> sound;
  AutomationNotificationContent makeContent(
      const AutomationPendingExportNotificationPlan& plan) const;
};

// The user-notification seam (on Linux the host binds it to
// org.freedesktop.Notifications). add may throw the platform's error.
class AutomationUserNotificationCentering {
 public:
  virtual ~AutomationUserNotificationCentering() = default;
  virtual void add(const AutomationNotificationRequest& request) = 0;
  virtual void removePendingRequests(const std::vector<std::string>& identifiers) = 0;
  virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;
};

class AutomationPendingExportNotificationScheduling {
 public:
  virtual ~AutomationPendingExportNotificationScheduling() = default;
  virtual void schedule(const AutomationPendingExportRequest& request) = 0;
  virtual void reschedule(const AutomationPendingExportRequest& request) = 0;
  virtual void cancel(const AutomationUUID& requestID) = 0;
};

class AutomationUserNotificationPendingExportScheduler final
    : public AutomationPendingExportNotificationScheduling {
 public:
  using ContentProvider = std::function<AutomationNotificationContent(
      const AutomationPendingExportNotificationPlan&, const AutomationPendingExportRequest&)>;

  AutomationUserNotificationPendingExportScheduler(
      std::shared_ptr<AutomationUserNotificationCentering> center,
      AutomationPendingExportNotificationConfiguration configuration, double fallbackDelay,
      AutomationClock now, ContentProvider contentProvider);
  AutomationUserNotificationPendingExportScheduler(
      std::shared_ptr<AutomationUserNotificationCentering> center,
      AutomationPendingExportNotificationConfiguration configuration, double fallbackDelay,
      AutomationClock now, AutomationPendingExportNotificationContentConfiguration content);

  void schedule(const AutomationPendingExportRequest& request) override;
  void reschedule(const AutomationPendingExportRequest& request) override;
  void cancel(const AutomationUUID& requestID) override;

  const AutomationPendingExportFallbackNotificationPlanner& planner() const { return m_planner; }

 private:
  void deliver(const AutomationPendingExportNotificationPlan& plan,
               const AutomationPendingExportRequest& request);

  std::shared_ptr<AutomationUserNotificationCentering> m_center;
  AutomationPendingExportFallbackNotificationPlanner m_planner;
  ContentProvider m_contentProvider;
};

}  // namespace kelvra::ExportAutomationKit
