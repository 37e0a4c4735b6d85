#pragma once

#include <unicode/calendar.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_automation/automation_pending_export_request.h"
#include "export_automation/automation_schedule.h"

namespace kelvra::ExportAutomationKit {

enum class AutomationBackgroundTrigger {
  silentPush,
  backgroundTask,
  scheduledWake,
  dataSourceBackgroundDelivery
};
inline constexpr internal::RawValueTable<AutomationBackgroundTrigger, 4>
    kAutomationBackgroundTriggerRawValues{{
        {AutomationBackgroundTrigger::silentPush, "silent_push"},
        {AutomationBackgroundTrigger::backgroundTask, "background_task"},
        {AutomationBackgroundTrigger::scheduledWake, "scheduled_wake"},
        {AutomationBackgroundTrigger::dataSourceBackgroundDelivery,
         "data_source_background_delivery"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(AutomationBackgroundTrigger, kAutomationBackgroundTriggerRawValues)

enum class AutomationBackgroundSkipReason { scheduleDisabled };
inline constexpr internal::RawValueTable<AutomationBackgroundSkipReason, 1>
    kAutomationBackgroundSkipReasonRawValues{{
        {AutomationBackgroundSkipReason::scheduleDisabled, "schedule_disabled"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(AutomationBackgroundSkipReason, kAutomationBackgroundSkipReasonRawValues)

enum class AutomationBackgroundExportFailureReason {
  noDestination,
  quotaBlocked,
  protectedDataUnavailable,
  noData,
  cancelled,
  timeLimitExceeded,
  exportFailed,
  unknown,
};
inline constexpr internal::RawValueTable<AutomationBackgroundExportFailureReason, 8>
    kAutomationBackgroundExportFailureReasonRawValues{{
        {AutomationBackgroundExportFailureReason::noDestination, "no_destination"},
        {AutomationBackgroundExportFailureReason::quotaBlocked, "quota_blocked"},
        {AutomationBackgroundExportFailureReason::protectedDataUnavailable,
         "protected_data_unavailable"},
        {AutomationBackgroundExportFailureReason::noData, "no_data"},
        {AutomationBackgroundExportFailureReason::cancelled, "cancelled"},
        {AutomationBackgroundExportFailureReason::timeLimitExceeded, "time_limit_exceeded"},
        {AutomationBackgroundExportFailureReason::exportFailed, "export_failed"},
        {AutomationBackgroundExportFailureReason::unknown, "unknown"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(AutomationBackgroundExportFailureReason,
                           kAutomationBackgroundExportFailureReasonRawValues)

struct AutomationBackgroundExportResult {
  std::int64_t successCount = 0;
  std::int64_t totalCount = 0;
  std::optional<AutomationBackgroundExportFailureReason> primaryFailureReason;
  bool wasCancelled = false;

  static AutomationBackgroundExportResult success(
      std::int64_t successCount, std::optional<std::int64_t> totalCount = std::nullopt) {
    return {successCount, totalCount.value_or(successCount), std::nullopt, false};
  }
  static AutomationBackgroundExportResult failure(
      std::int64_t totalCount, std::optional<AutomationBackgroundExportFailureReason> reason,
      bool wasCancelled) {
    return {0, totalCount, reason, wasCancelled};
  }
  static AutomationBackgroundExportResult timeLimitExceeded(std::int64_t totalCount) {
    return {0, totalCount, AutomationBackgroundExportFailureReason::timeLimitExceeded, false};
  }
  bool hasSuccessfulExports() const { return successCount > 0; }
  bool operator==(const AutomationBackgroundExportResult&) const = default;
};

struct AutomationBackgroundDateRange {
  AutomationDate start;
  AutomationDate end;
  std::int64_t totalCount = 0;
  bool operator==(const AutomationBackgroundDateRange&) const = default;
};
void to_json(nlohmann::json& json, const AutomationBackgroundDateRange& value);
void from_json(const nlohmann::json& json, AutomationBackgroundDateRange& value);

struct AutomationScheduledBackgroundRunContext {
  AutomationBackgroundTrigger trigger;
  AutomationSchedule schedule;
  std::optional<AutomationDate> requestedFireDate;
  AutomationDate resolvedFireDate;
  bool operator==(const AutomationScheduledBackgroundRunContext&) const = default;
};

template <typename Request>
struct AutomationPreparedScheduledBackgroundWork {
  Request request;
  std::vector<AutomationDate> dates;
  std::optional<AutomationDate> scheduledFireDate;
};

template <typename Request>
struct AutomationScheduledBackgroundPreparedRun {
  AutomationScheduledBackgroundRunContext context;
  std::optional<AutomationPreparedScheduledBackgroundWork<Request>> pendingWork;
  std::vector<AutomationDate> dates;
  AutomationBackgroundDateRange dateRange;
};

template <typename Request, typename ExportResult>
struct AutomationScheduledBackgroundRunOutcome {
  std::optional<AutomationScheduledBackgroundRunContext> context;
  std::optional<AutomationPreparedScheduledBackgroundWork<Request>> pendingWork;
  std::vector<AutomationDate> dates;
  std::optional<AutomationBackgroundDateRange> dateRange;
  std::optional<ExportResult> exportResult;
  std::optional<AutomationBackgroundExportResult> backgroundResult;
  std::optional<AutomationBackgroundSkipReason> skipReason;

  bool hasSuccessfulExports() const {
    return backgroundResult && backgroundResult->successCount > 0;
  }
};

namespace background_detail {
AutomationDate resolveFireDate(const AutomationSchedule& schedule,
                               std::optional<AutomationDate> requested, AutomationDate now,
                               const icu::Calendar& calendar);
AutomationBackgroundDateRange dateRange(const std::vector<AutomationDate>& dates,
                                        AutomationDate anchor, bool hasPendingWork,
                                        const icu::Calendar& calendar);
}  // namespace background_detail

// Carries one scheduled export started in the background from its trigger
// to one outcome. Every effect is a callback of the host; the runner only
// sequences them. Main-thread confined, like its host's callbacks.
class AutomationScheduledBackgroundRunner {
 public:
  explicit AutomationScheduledBackgroundRunner(const icu::Calendar& calendar)
      : m_calendar(calendar.clone()) {}
  AutomationScheduledBackgroundRunner(const AutomationScheduledBackgroundRunner& other)
      : m_calendar(other.m_calendar->clone()) {}

  const icu::Calendar& calendar() const { return *m_calendar; }

  template <typename Request, typename ExportResult>
  AutomationScheduledBackgroundRunOutcome<Request, ExportResult> run(
      AutomationBackgroundTrigger trigger, const AutomationSchedule& schedule,
      std::optional<AutomationDate> requestedFireDate, AutomationDate now,
      const std::function<std::optional<AutomationPreparedScheduledBackgroundWork<Request>>(
          const AutomationScheduledBackgroundRunContext&)>& loadPendingWork,
      const std::function<
          void(const std::optional<AutomationPreparedScheduledBackgroundWork<Request>>&)>&
          didResolvePendingWork,
      const std::function<void(const AutomationScheduledBackgroundPreparedRun<Request>&)>&
          willExport,
      const std::function<std::pair<ExportResult, AutomationBackgroundExportResult>(
          const std::vector<AutomationDate>&, const AutomationScheduledBackgroundRunContext&)>&
          performExport) const {
    AutomationScheduledBackgroundRunOutcome<Request, ExportResult> outcome;
    if (!schedule.isEnabled) {
      outcome.skipReason = AutomationBackgroundSkipReason::scheduleDisabled;
      return outcome;
    }
    const AutomationScheduledBackgroundRunContext context{
        trigger, schedule, requestedFireDate,
        background_detail::resolveFireDate(schedule, requestedFireDate, now, *m_calendar)};
    auto pendingWork = loadPendingWork(context);
    std::vector<AutomationDate> dates =
        pendingWork ? pendingWork->dates
                    : AutomationScheduleDateMath::lookbackDates(schedule, context.resolvedFireDate,
                                                                m_calendar.get());
    // Pending work may list its days in any order; the run and its range go
    // oldest first, so the range never starts after it ends.
    std::sort(dates.begin(), dates.end());
    const AutomationDate anchor = pendingWork && pendingWork->scheduledFireDate
                                      ? *pendingWork->scheduledFireDate
                                      : context.resolvedFireDate;
    const auto range =
        background_detail::dateRange(dates, anchor, pendingWork.has_value(), *m_calendar);

    didResolvePendingWork(pendingWork);
    willExport(
        AutomationScheduledBackgroundPreparedRun<Request>{context, pendingWork, dates, range});
    auto [exportResult, backgroundResult] = performExport(dates, context);

    outcome.context = context;
    outcome.pendingWork = std::move(pendingWork);
    outcome.dates = std::move(dates);
    outcome.dateRange = range;
    outcome.exportResult = std::move(exportResult);
    outcome.backgroundResult = backgroundResult;
    return outcome;
  }

 private:
  std::unique_ptr<icu::Calendar> m_calendar;
};

// Turns a scheduled fire time into a pending request, reusing the identity
// of a stored scheduled request for the same fire time.
class AutomationPendingScheduledExportRequestBuilder {
 public:
  AutomationPendingScheduledExportRequestBuilder(const icu::Calendar& calendar, AutomationClock now,
                                                 std::function<AutomationUUID()> makeID,
                                                 std::map<std::string, std::string> metadata)
      : m_calendar(calendar.clone()),
        m_now(std::move(now)),
        m_makeID(std::move(makeID)),
        m_metadata(std::move(metadata)) {}
  AutomationPendingScheduledExportRequestBuilder(
      const AutomationPendingScheduledExportRequestBuilder& other)
      : m_calendar(other.m_calendar->clone()),
        m_now(other.m_now),
        m_makeID(other.m_makeID),
        m_metadata(other.m_metadata) {}

  AutomationPendingExportRequest makeRequest(
      const AutomationSchedule& schedule, AutomationDate fireDate,
      const std::vector<AutomationPendingExportRequest>& existingRequests) const;

 private:
  std::unique_ptr<icu::Calendar> m_calendar;
  AutomationClock m_now;
  std::function<AutomationUUID()> m_makeID;
  std::map<std::string, std::string> m_metadata;
};

}  // namespace kelvra::ExportAutomationKit
