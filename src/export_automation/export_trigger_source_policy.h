#pragma once

#include <unicode/calendar.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "export_automation/automation_pending_export_request.h"
#include "export_automation/automation_pending_export_retry.h"
#include "export_automation/automation_scheduled_background_runner.h"

namespace kelvra::ExportAutomationKit {

enum class ExportTriggerSource {
  manual,
  scheduled,
  shortcut,
  silentPush,
  backgroundTask,
  scheduledWake,
  dataSourceBackgroundDelivery,
  notificationTapRetry,
  appActiveDrain,
  connectedPeer,
};
inline constexpr internal::RawValueTable<ExportTriggerSource, 10> kExportTriggerSourceRawValues{{
    {ExportTriggerSource::manual, "manual"},
    {ExportTriggerSource::scheduled, "scheduled"},
    {ExportTriggerSource::shortcut, "shortcut"},
    {ExportTriggerSource::silentPush, "silent_push"},
    {ExportTriggerSource::backgroundTask, "background_task"},
    {ExportTriggerSource::scheduledWake, "scheduled_wake"},
    {ExportTriggerSource::dataSourceBackgroundDelivery, "data_source_background_delivery"},
    {ExportTriggerSource::notificationTapRetry, "notification_tap_retry"},
    {ExportTriggerSource::appActiveDrain, "app_active_drain"},
    {ExportTriggerSource::connectedPeer, "connected_peer"},
}};
KELVRA_AUTOMATION_RAW_ENUM(ExportTriggerSource, kExportTriggerSourceRawValues)

enum class ExportTriggerSourceFamily { manual, scheduled, shortcut, connectedPeer };
inline constexpr internal::RawValueTable<ExportTriggerSourceFamily, 4>
    kExportTriggerSourceFamilyRawValues{{
        {ExportTriggerSourceFamily::manual, "manual"},
        {ExportTriggerSourceFamily::scheduled, "scheduled"},
        {ExportTriggerSourceFamily::shortcut, "shortcut"},
        {ExportTriggerSourceFamily::connectedPeer, "connected_peer"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(ExportTriggerSourceFamily, kExportTriggerSourceFamilyRawValues)

enum class ExportTriggerQuotaPolicy { never, oncePerSuccessfulRun };
inline constexpr internal::RawValueTable<ExportTriggerQuotaPolicy, 2>
    kExportTriggerQuotaPolicyRawValues{{
        {ExportTriggerQuotaPolicy::never, "never"},
        {ExportTriggerQuotaPolicy::oncePerSuccessfulRun, "once_per_successful_run"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(ExportTriggerQuotaPolicy, kExportTriggerQuotaPolicyRawValues)

enum class ExportTriggerDestinationPolicy { appSelected, localDevice, connectedPeer };
inline constexpr internal::RawValueTable<ExportTriggerDestinationPolicy, 3>
    kExportTriggerDestinationPolicyRawValues{{
        {ExportTriggerDestinationPolicy::appSelected, "app_selected"},
        {ExportTriggerDestinationPolicy::localDevice, "local_device"},
        {ExportTriggerDestinationPolicy::connectedPeer, "connected_peer"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(ExportTriggerDestinationPolicy, kExportTriggerDestinationPolicyRawValues)

enum class ExportTriggerExecutionContext { foreground, background, either };
inline constexpr internal::RawValueTable<ExportTriggerExecutionContext, 3>
    kExportTriggerExecutionContextRawValues{{
        {ExportTriggerExecutionContext::foreground, "foreground"},
        {ExportTriggerExecutionContext::background, "background"},
        {ExportTriggerExecutionContext::either, "either"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(ExportTriggerExecutionContext, kExportTriggerExecutionContextRawValues)

enum class ExportTriggerScheduleUpdatePolicy {
  never,
  afterSuccessfulRun,
  whenPreviousCompleteDayWasIncluded
};
inline constexpr internal::RawValueTable<ExportTriggerScheduleUpdatePolicy, 3>
    kExportTriggerScheduleUpdatePolicyRawValues{{
        {ExportTriggerScheduleUpdatePolicy::never, "never"},
        {ExportTriggerScheduleUpdatePolicy::afterSuccessfulRun, "after_successful_run"},
        {ExportTriggerScheduleUpdatePolicy::whenPreviousCompleteDayWasIncluded,
         "when_previous_complete_day_was_included"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(ExportTriggerScheduleUpdatePolicy,
                           kExportTriggerScheduleUpdatePolicyRawValues)

inline constexpr std::array<ExportTriggerSource, 10> kAllExportTriggerSources{
    ExportTriggerSource::manual,
    ExportTriggerSource::scheduled,
    ExportTriggerSource::shortcut,
    ExportTriggerSource::silentPush,
    ExportTriggerSource::backgroundTask,
    ExportTriggerSource::scheduledWake,
    ExportTriggerSource::dataSourceBackgroundDelivery,
    ExportTriggerSource::notificationTapRetry,
    ExportTriggerSource::appActiveDrain,
    ExportTriggerSource::connectedPeer};
inline constexpr std::array<ExportTriggerSourceFamily, 4> kAllExportTriggerSourceFamilies{
    ExportTriggerSourceFamily::manual, ExportTriggerSourceFamily::scheduled,
    ExportTriggerSourceFamily::shortcut, ExportTriggerSourceFamily::connectedPeer};

ExportTriggerSource exportTriggerSource(AutomationBackgroundTrigger trigger);
ExportTriggerSource exportTriggerSource(AutomationPendingExportRetryTrigger trigger);
ExportTriggerSource exportTriggerSource(AutomationPendingExportSource source);

bool consumesQuota(ExportTriggerQuotaPolicy policy, std::int64_t successCount, bool wasCancelled);
bool shouldUpdateSchedule(ExportTriggerScheduleUpdatePolicy policy, std::int64_t successCount,
                          const std::vector<AutomationDate>& exportedDays, AutomationDate reference,
                          const icu::Calendar& calendar);

struct ExportTriggerSourcePolicy {
  ExportTriggerSource triggerSource = ExportTriggerSource::manual;
  ExportTriggerSourceFamily sourceFamily = ExportTriggerSourceFamily::manual;
  ExportTriggerQuotaPolicy quotaPolicy = ExportTriggerQuotaPolicy::never;
  ExportTriggerDestinationPolicy destinationPolicy = ExportTriggerDestinationPolicy::appSelected;
  ExportTriggerExecutionContext executionContext = ExportTriggerExecutionContext::foreground;
  ExportTriggerScheduleUpdatePolicy scheduleUpdatePolicy = ExportTriggerScheduleUpdatePolicy::never;

  // The policy of a trigger source; retriedSourceFamily is read only for the
  // two retry sources (absent means scheduled).
  static ExportTriggerSourcePolicy forSource(
      ExportTriggerSource source, std::optional<ExportTriggerSourceFamily> retriedSourceFamily);

  bool consumesQuota(std::int64_t successCount, bool wasCancelled) const {
    return ExportAutomationKit::consumesQuota(quotaPolicy, successCount, wasCancelled);
  }
  bool shouldUpdateSchedule(std::int64_t successCount,
                            const std::vector<AutomationDate>& exportedDays,
                            AutomationDate reference, const icu::Calendar& calendar) const {
    return ExportAutomationKit::shouldUpdateSchedule(scheduleUpdatePolicy, successCount,
                                                     exportedDays, reference, calendar);
  }
  bool operator==(const ExportTriggerSourcePolicy&) const = default;
};
void to_json(nlohmann::json& json, const ExportTriggerSourcePolicy& value);
void from_json(const nlohmann::json& json, ExportTriggerSourcePolicy& value);

inline ExportTriggerSourcePolicy policy(
    ExportTriggerSource source, std::optional<ExportTriggerSourceFamily> retriedSourceFamily) {
  return ExportTriggerSourcePolicy::forSource(source, retriedSourceFamily);
}

}  // namespace kelvra::ExportAutomationKit
