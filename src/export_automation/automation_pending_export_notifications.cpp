#include "export_automation/automation_pending_export_notifications.h"

#include <algorithm>
#include <stdexcept>

namespace kelvra::ExportAutomationKit {
namespace {

std::optional<std::string> textAt(const nlohmann::json& userInfo, const std::string& key) {
  if (!userInfo.is_object()) return std::nullopt;
  const auto it = userInfo.find(key);
  if (it == userInfo.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

AutomationPendingExportNotificationConfiguration::AutomationPendingExportNotificationConfiguration(
    AutomationPendingExportNotificationIdentifierFactory factory, std::string type,
    std::string typeKey, std::string requestIDKey, std::string sourceKey, std::string reasonKey,
    std::string category, std::optional<std::string> thread)
    : identifierFactory(std::move(factory)),
      typeValue(std::move(type)),
      typeUserInfoKey(std::move(typeKey)),
      requestIDUserInfoKey(std::move(requestIDKey)),
      sourceUserInfoKey(std::move(sourceKey)),
      reasonUserInfoKey(std::move(reasonKey)),
      categoryIdentifier(std::move(category)),
      threadIdentifier(thread ? std::move(*thread) : categoryIdentifier) {
  // With two of these keys equal no user info could be parsed back.
  if (typeUserInfoKey == requestIDUserInfoKey || typeUserInfoKey == sourceUserInfoKey ||
      requestIDUserInfoKey == sourceUserInfoKey) {
    throw std::invalid_argument("The type, request id and source user-info keys must differ.");
  }
}

AutomationUserInfo AutomationPendingExportNotificationPayload::userInfo(
    const AutomationPendingExportNotificationConfiguration& configuration) const {
  AutomationUserInfo info;
  info[configuration.typeUserInfoKey] = configuration.typeValue;
  info[configuration.requestIDUserInfoKey] = requestID.lowercaseString();
  info[configuration.sourceUserInfoKey] = std::string(rawValue(source));
  if (reason) info[configuration.reasonUserInfoKey] = std::string(rawValue(*reason));
  return info;
}

std::optional<AutomationPendingExportNotificationPayload>
AutomationPendingExportNotificationPayload::fromUserInfo(
    const nlohmann::json& userInfo,
    const AutomationPendingExportNotificationConfiguration& configuration) {
  const auto type = textAt(userInfo, configuration.typeUserInfoKey);
  if (!type || *type != configuration.typeValue) return std::nullopt;
  const auto idText = textAt(userInfo, configuration.requestIDUserInfoKey);
  const auto id = idText ? AutomationUUID::parse(*idText) : std::nullopt;
  if (!id) return std::nullopt;
  const auto sourceText = textAt(userInfo, configuration.sourceUserInfoKey);
  const auto source =
      sourceText ? AutomationPendingExportSourceFromRawValue(*sourceText) : std::nullopt;
  if (!source) return std::nullopt;
  const auto reasonText = textAt(userInfo, configuration.reasonUserInfoKey);
  const auto reason =
      reasonText ? AutomationPendingExportReasonFromRawValue(*reasonText) : std::nullopt;
  return AutomationPendingExportNotificationPayload{*id, *source, reason};
}

std::optional<AutomationPendingExportNotificationTapRoute>
AutomationPendingExportNotificationTapRouter::route(const std::string& identifier,
                                                    const nlohmann::json& userInfo) const {
  if (auto payload =
          AutomationPendingExportNotificationPayload::fromUserInfo(userInfo, configuration)) {
    return AutomationPendingExportNotificationTapRoute::pendingExport(*payload);
  }
  if (isLegacyScheduledExportReminderIdentifier &&
      isLegacyScheduledExportReminderIdentifier(identifier)) {
    return AutomationPendingExportNotificationTapRoute::legacyScheduledExportReminder();
  }
  return std::nullopt;
}

std::optional<double> AutomationPendingExportFallbackNotificationPlanner::triggerInterval(
    const AutomationPendingExportRequest& request) const {
  if (!request.scheduledFireDate()) return std::nullopt;
  const auto due =
      *request.scheduledFireDate() + std::chrono::duration_cast<AutomationDate::duration>(
                                         std::chrono::duration<double>(fallbackDelay));
  const double interval = std::chrono::duration<double>(due - now()).count();
  return std::max(interval, 1.0);
}

AutomationPendingExportNotificationPlan
AutomationPendingExportFallbackNotificationPlanner::makePlan(
    const AutomationPendingExportRequest& request) const {
  auto plan = makeImmediatePlan(request);
  plan.triggerInterval = triggerInterval(request);
  return plan;
}

AutomationPendingExportNotificationPlan
AutomationPendingExportFallbackNotificationPlanner::makeImmediatePlan(
    const AutomationPendingExportRequest& request) const {
  return {notificationIdentifier(request.id()),
          AutomationPendingExportNotificationPayload::fromRequest(request).userInfo(configuration),
          std::nullopt, configuration.categoryIdentifier, configuration.threadIdentifier};
}

AutomationNotificationContent AutomationPendingExportNotificationContentConfiguration::makeContent(
    const AutomationPendingExportNotificationPlan& plan) const {
  return {title, body, sound, plan.categoryIdentifier, plan.threadIdentifier, plan.userInfo};
}

AutomationUserNotificationPendingExportScheduler::AutomationUserNotificationPendingExportScheduler(
    std::shared_ptr<AutomationUserNotificationCentering> center,
    AutomationPendingExportNotificationConfiguration configuration, double fallbackDelay,
    AutomationClock now, ContentProvider contentProvider)
    : m_center(std::move(center)),
      m_planner{std::move(configuration), fallbackDelay, std::move(now)},
      m_contentProvider(std::move(contentProvider)) {}

AutomationUserNotificationPendingExportScheduler::AutomationUserNotificationPendingExportScheduler(
    std::shared_ptr<AutomationUserNotificationCentering> center,
    AutomationPendingExportNotificationConfiguration configuration, double fallbackDelay,
    AutomationClock now, AutomationPendingExportNotificationContentConfiguration content)
    : AutomationUserNotificationPendingExportScheduler(
          std::move(center), std::move(configuration), fallbackDelay, std::move(now),
          [content](const AutomationPendingExportNotificationPlan& plan,
                    const AutomationPendingExportRequest&) { return content.makeContent(plan); }) {}

void AutomationUserNotificationPendingExportScheduler::deliver(
    const AutomationPendingExportNotificationPlan& plan,
    const AutomationPendingExportRequest& request) {
  // Replaces a still-pending notification of the same request.
  m_center->removePendingRequests({plan.identifier});
  m_center->add({plan.identifier, m_contentProvider(plan, request), plan.triggerInterval});
}

void AutomationUserNotificationPendingExportScheduler::schedule(
    const AutomationPendingExportRequest& request) {
  deliver(m_planner.makePlan(request), request);
}

void AutomationUserNotificationPendingExportScheduler::reschedule(
    const AutomationPendingExportRequest& request) {
  deliver(m_planner.makeImmediatePlan(request), request);
}

void AutomationUserNotificationPendingExportScheduler::cancel(const AutomationUUID& requestID) {
  const auto identifier = m_planner.notificationIdentifier(requestID);
  m_center->removePendingRequests({identifier});
  m_center->removeDeliveredNotifications({identifier});
}

}  // namespace kelvra::ExportAutomationKit
