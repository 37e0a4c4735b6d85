#include "export_automation/automation_scheduled_background_runner.h"

namespace kelvra::ExportAutomationKit {

void to_json(nlohmann::json& json, const AutomationBackgroundDateRange& value) {
  json = nlohmann::json{{"start", internal::encodeDate(value.start)},
                        {"end", internal::encodeDate(value.end)},
                        {"totalCount", value.totalCount}};
}

void from_json(const nlohmann::json& json, AutomationBackgroundDateRange& value) {
  value.start = internal::decodeDate(json.at("start"));
  value.end = internal::decodeDate(json.at("end"));
  json.at("totalCount").get_to(value.totalCount);
}

namespace background_detail {

AutomationDate resolveFireDate(const AutomationSchedule& schedule,
                               std::optional<AutomationDate> requested, AutomationDate now,
                               const icu::Calendar& calendar) {
  if (requested) return *requested;
  return AutomationScheduleDateMath::latestFireDate(schedule, now, &calendar).value_or(now);
}

AutomationBackgroundDateRange dateRange(const std::vector<AutomationDate>& dates,
                                        AutomationDate anchor, bool hasPendingWork,
                                        const icu::Calendar& calendar) {
  if (!dates.empty()) return {dates.front(), dates.back(), static_cast<std::int64_t>(dates.size())};
  AutomationDate day = anchor;
  if (hasPendingWork)
    day = AutomationScheduleDateMath::addingDays(anchor, -1, calendar).value_or(anchor);
  const auto start = AutomationScheduleDateMath::startOfDay(day, calendar).value_or(day);
  return {start, start, 0};
}

}  // namespace background_detail

AutomationPendingExportRequest AutomationPendingScheduledExportRequestBuilder::makeRequest(
    const AutomationSchedule& schedule, AutomationDate fireDate,
    const std::vector<AutomationPendingExportRequest>& existingRequests) const {
  const AutomationPendingExportRequest* found = nullptr;
  for (const auto& existing : existingRequests) {
    if (existing.source() == AutomationPendingExportSource::scheduled &&
        existing.scheduledFireDate() && *existing.scheduledFireDate() == fireDate) {
      found = &existing;
      break;
    }
  }
  const auto days = AutomationScheduleDateMath::lookbackDates(schedule, fireDate, m_calendar.get());
  return AutomationPendingExportRequest(found ? found->id() : m_makeID(), days,
                                        AutomationPendingExportSource::scheduled, std::nullopt,
                                        fireDate, found ? found->createdAt() : m_now(), m_metadata,
                                        std::nullopt, *m_calendar);
}

}  // namespace kelvra::ExportAutomationKit
