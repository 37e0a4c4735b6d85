#include "export_automation/export_trigger_source_policy.h"

namespace kelvra::ExportAutomationKit {
namespace {

using Family = ExportTriggerSourceFamily;
using Quota = ExportTriggerQuotaPolicy;
using Destination = ExportTriggerDestinationPolicy;
using Context = ExportTriggerExecutionContext;
using Update = ExportTriggerScheduleUpdatePolicy;

ExportTriggerSourcePolicy familyPolicy(ExportTriggerSource source, Family family, Context context) {
  switch (family) {
    case Family::manual:
      return {source,  Family::manual, Quota::oncePerSuccessfulRun, Destination::appSelected,
              context, Update::never};
    case Family::scheduled:
      return {source,  Family::scheduled,         Quota::never, Destination::localDevice,
              context, Update::afterSuccessfulRun};
    case Family::shortcut:
      return {source,
              Family::shortcut,
              Quota::oncePerSuccessfulRun,
              Destination::localDevice,
              context,
              Update::whenPreviousCompleteDayWasIncluded};
    case Family::connectedPeer:
      return {
          source,  Family::connectedPeer, Quota::oncePerSuccessfulRun, Destination::connectedPeer,
          context, Update::never};
  }
  return {};
}

}  // namespace

ExportTriggerSource exportTriggerSource(AutomationBackgroundTrigger trigger) {
  switch (trigger) {
    case AutomationBackgroundTrigger::silentPush:
      return ExportTriggerSource::silentPush;
    case AutomationBackgroundTrigger::backgroundTask:
      return ExportTriggerSource::backgroundTask;
    case AutomationBackgroundTrigger::scheduledWake:
      return ExportTriggerSource::scheduledWake;
    case AutomationBackgroundTrigger::dataSourceBackgroundDelivery:
      return ExportTriggerSource::dataSourceBackgroundDelivery;
  }
  return ExportTriggerSource::scheduled;
}

ExportTriggerSource exportTriggerSource(AutomationPendingExportRetryTrigger trigger) {
  return trigger == AutomationPendingExportRetryTrigger::notificationTap
             ? ExportTriggerSource::notificationTapRetry
             : ExportTriggerSource::appActiveDrain;
}

ExportTriggerSource exportTriggerSource(AutomationPendingExportSource source) {
  return source == AutomationPendingExportSource::scheduled ? ExportTriggerSource::scheduled
                                                            : ExportTriggerSource::shortcut;
}

ExportTriggerSourcePolicy ExportTriggerSourcePolicy::forSource(
    ExportTriggerSource source, std::optional<Family> retriedSourceFamily) {
  switch (source) {
    case ExportTriggerSource::manual:
      return familyPolicy(source, Family::manual, Context::foreground);
    case ExportTriggerSource::scheduled:
      return familyPolicy(source, Family::scheduled, Context::either);
    case ExportTriggerSource::shortcut:
      return familyPolicy(source, Family::shortcut, Context::foreground);
    case ExportTriggerSource::silentPush:
    case ExportTriggerSource::backgroundTask:
    case ExportTriggerSource::scheduledWake:
    case ExportTriggerSource::dataSourceBackgroundDelivery:
      return familyPolicy(source, Family::scheduled, Context::background);
    case ExportTriggerSource::notificationTapRetry:
    case ExportTriggerSource::appActiveDrain:
      return familyPolicy(source, retriedSourceFamily.value_or(Family::scheduled),
                          Context::foreground);
    case ExportTriggerSource::connectedPeer:
      return familyPolicy(source, Family::connectedPeer, Context::foreground);
  }
  return {};
}

bool consumesQuota(ExportTriggerQuotaPolicy policy, std::int64_t successCount, bool wasCancelled) {
  return policy == Quota::oncePerSuccessfulRun && successCount > 0 && !wasCancelled;
}

bool shouldUpdateSchedule(ExportTriggerScheduleUpdatePolicy policy, std::int64_t successCount,
                          const std::vector<AutomationDate>& exportedDays, AutomationDate reference,
                          const icu::Calendar& calendar) {
  if (successCount <= 0 || policy == Update::never) return false;
  if (policy == Update::afterSuccessfulRun) return true;
  const auto today = AutomationScheduleDateMath::startOfDay(reference, calendar);
  if (!today) return false;
  const auto previousDay = AutomationScheduleDateMath::addingDays(*today, -1, calendar);
  if (!previousDay) return false;
  for (const auto& day : exportedDays) {
    if (AutomationScheduleDateMath::isSameDay(day, *previousDay, calendar)) return true;
  }
  return false;
}

void to_json(nlohmann::json& json, const ExportTriggerSourcePolicy& value) {
  json = nlohmann::json{{"triggerSource", value.triggerSource},
                        {"sourceFamily", value.sourceFamily},
                        {"quotaPolicy", value.quotaPolicy},
                        {"destinationPolicy", value.destinationPolicy},
                        {"executionContext", value.executionContext},
                        {"scheduleUpdatePolicy", value.scheduleUpdatePolicy}};
}

void from_json(const nlohmann::json& json, ExportTriggerSourcePolicy& value) {
  json.at("triggerSource").get_to(value.triggerSource);
  json.at("sourceFamily").get_to(value.sourceFamily);
  json.at("quotaPolicy").get_to(value.quotaPolicy);
  json.at("destinationPolicy").get_to(value.destinationPolicy);
  json.at("executionContext").get_to(value.executionContext);
  json.at("scheduleUpdatePolicy").get_to(value.scheduleUpdatePolicy);
}

}  // namespace kelvra::ExportAutomationKit
