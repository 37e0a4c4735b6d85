#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export_automation/automation_pending_export_request.h"
#include "export_automation/automation_scheduled_background_runner.h"

namespace kelvra::ExportAutomationKit {

enum class AutomationPendingExportRetryTrigger { notificationTap, appActiveDrain };
inline constexpr internal::RawValueTable<AutomationPendingExportRetryTrigger, 2>
    kAutomationPendingExportRetryTriggerRawValues{{
        {AutomationPendingExportRetryTrigger::notificationTap, "notification_tap"},
        {AutomationPendingExportRetryTrigger::appActiveDrain, "app_active_drain"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(AutomationPendingExportRetryTrigger,
                           kAutomationPendingExportRetryTriggerRawValues)

struct AutomationPendingExportRetrySkipReason {
  enum class Kind {
    loadFailed,
    requestNotFound,
    sourceMismatch,
    alreadyInFlight,
    requestNoLongerPending,
    scheduleDisabled
  };
  Kind kind = Kind::loadFailed;
  std::string errorDescription;  // loadFailed
  AutomationUUID requestID;      // requestNotFound, alreadyInFlight, requestNoLongerPending
  AutomationPendingExportSource expected{}, actual{};  // sourceMismatch

  static AutomationPendingExportRetrySkipReason loadFailed(std::string description) {
    return {Kind::loadFailed, std::move(description), {}, {}, {}};
  }
  static AutomationPendingExportRetrySkipReason requestNotFound(AutomationUUID id) {
    return {Kind::requestNotFound, {}, id, {}, {}};
  }
  static AutomationPendingExportRetrySkipReason sourceMismatch(
      AutomationPendingExportSource expected, AutomationPendingExportSource actual) {
    return {Kind::sourceMismatch, {}, {}, expected, actual};
  }
  static AutomationPendingExportRetrySkipReason alreadyInFlight(AutomationUUID id) {
    return {Kind::alreadyInFlight, {}, id, {}, {}};
  }
  static AutomationPendingExportRetrySkipReason requestNoLongerPending(AutomationUUID id) {
    return {Kind::requestNoLongerPending, {}, id, {}, {}};
  }
  static AutomationPendingExportRetrySkipReason scheduleDisabled() {
    return {Kind::scheduleDisabled, {}, {}, {}, {}};
  }
  bool operator==(const AutomationPendingExportRetrySkipReason&) const = default;
};

struct AutomationPendingExportRetryEligibility {
  bool shouldAttempt = true;
  std::optional<AutomationPendingExportRetrySkipReason> skipReason;

  static const AutomationPendingExportRetryEligibility& attempt();
  static AutomationPendingExportRetryEligibility skip(
      AutomationPendingExportRetrySkipReason reason) {
    return {false, std::move(reason)};
  }
  bool operator==(const AutomationPendingExportRetryEligibility&) const = default;
};

struct AutomationPendingExportRetryOutcome {
  std::optional<AutomationUUID> requestID;
  std::optional<AutomationPendingExportRequest> request;
  AutomationPendingExportRetryTrigger trigger =
      AutomationPendingExportRetryTrigger::notificationTap;
  bool didExecute = false;
  std::optional<AutomationPendingExportRetrySkipReason> skipReason;

  static AutomationPendingExportRetryOutcome executed(const AutomationPendingExportRequest& request,
                                                      AutomationPendingExportRetryTrigger trigger) {
    return {request.id(), request, trigger, true, std::nullopt};
  }
  static AutomationPendingExportRetryOutcome skipped(
      const std::optional<AutomationPendingExportRequest>& request,
      std::optional<AutomationUUID> requestID, AutomationPendingExportRetryTrigger trigger,
      AutomationPendingExportRetrySkipReason reason) {
    return {request ? std::optional(request->id()) : requestID, request, trigger, false,
            std::move(reason)};
  }
  bool operator==(const AutomationPendingExportRetryOutcome&) const = default;
};

// Retries pending exports in the foreground, one at a time, never the same
// request twice at once. Confined to the main thread; execute and onSkip may
// re-enter the coordinator (a nested event loop), which the in-flight set
// guards. Only reads the store.
class AutomationPendingExportForegroundRetryCoordinator {
 public:
  using EvaluateEligibility = std::function<AutomationPendingExportRetryEligibility(
      const AutomationPendingExportRequest&, AutomationPendingExportRetryTrigger)>;
  using Execute = std::function<void(const AutomationPendingExportRequest&,
                                     AutomationPendingExportRetryTrigger)>;
  using OnSkip = std::function<void(const std::optional<AutomationPendingExportRequest>&,
                                    AutomationPendingExportRetryTrigger,
                                    const AutomationPendingExportRetrySkipReason&)>;

  explicit AutomationPendingExportForegroundRetryCoordinator(
      std::shared_ptr<const AutomationPendingExportStoring> pendingExportStore)
      : m_store(std::move(pendingExportStore)) {}

  AutomationPendingExportRetryOutcome retryPendingExport(
      const AutomationUUID& requestID, std::optional<AutomationPendingExportSource> expectedSource,
      AutomationPendingExportRetryTrigger trigger, const EvaluateEligibility& evaluateEligibility,
      const Execute& execute, const OnSkip& onSkip = {});
  AutomationPendingExportRetryOutcome attemptPendingExport(
      const AutomationPendingExportRequest& request, AutomationPendingExportRetryTrigger trigger,
      const EvaluateEligibility& evaluateEligibility, const Execute& execute,
      const OnSkip& onSkip = {});
  std::vector<AutomationPendingExportRetryOutcome> drainPendingExports(
      AutomationPendingExportRetryTrigger trigger, const EvaluateEligibility& evaluateEligibility,
      const Execute& execute, const OnSkip& onSkip = {});

  const std::set<AutomationUUID>& inFlightRequestIDs() const { return m_inFlight; }

 private:
  std::shared_ptr<const AutomationPendingExportStoring> m_store;
  std::set<AutomationUUID> m_inFlight;
};

enum class AutomationPendingExportCompletion {
  clearedAfterSuccess,
  preservedProtectedDataUnavailable,
  preservedFailure,
  preservedWithoutAttempt,
};
inline bool clearsPendingRequest(AutomationPendingExportCompletion completion) {
  return completion == AutomationPendingExportCompletion::clearedAfterSuccess;
}
inline bool isProtectedDataUnavailable(AutomationPendingExportCompletion completion) {
  return completion == AutomationPendingExportCompletion::preservedProtectedDataUnavailable;
}

// Classifies the end of an export run for the pending request behind it.
struct AutomationPendingExportCompletionPolicy {
  static AutomationPendingExportCompletion completion(
      const AutomationBackgroundExportResult& result);
  static std::optional<AutomationPendingExportReason> pendingReason(
      const AutomationBackgroundExportResult& result);
};

AutomationPendingExportReason pendingExportReason(
    AutomationBackgroundExportFailureReason failureReason);

}  // namespace kelvra::ExportAutomationKit
