#include "export_automation/automation_pending_export_retry.h"

#include <algorithm>

namespace kelvra::ExportAutomationKit {
namespace {

using Reason = AutomationPendingExportRetrySkipReason;

// The store's error as a description; the read itself may throw anything.
std::optional<std::vector<AutomationPendingExportRequest>> readStore(
    const AutomationPendingExportStoring& store, std::string& error) {
  try {
    return store.loadRequests();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "The pending exports could not be read.";
  }
  return std::nullopt;
}

}  // namespace

const AutomationPendingExportRetryEligibility& AutomationPendingExportRetryEligibility::attempt() {
  static const AutomationPendingExportRetryEligibility shared{true, std::nullopt};
  return shared;
}

AutomationPendingExportRetryOutcome
AutomationPendingExportForegroundRetryCoordinator::retryPendingExport(
    const AutomationUUID& requestID, std::optional<AutomationPendingExportSource> expectedSource,
    AutomationPendingExportRetryTrigger trigger, const EvaluateEligibility& evaluateEligibility,
    const Execute& execute, const OnSkip& onSkip) {
  auto skip = [&](const std::optional<AutomationPendingExportRequest>& request, Reason reason) {
    if (onSkip) onSkip(request, trigger, reason);
    return AutomationPendingExportRetryOutcome::skipped(request, requestID, trigger,
                                                        std::move(reason));
  };
  std::string error;
  const auto requests = readStore(*m_store, error);
  if (!requests) return skip(std::nullopt, Reason::loadFailed(error));
  const auto found = std::find_if(requests->begin(), requests->end(),
                                  [&](const auto& request) { return request.id() == requestID; });
  if (found == requests->end()) return skip(std::nullopt, Reason::requestNotFound(requestID));
  if (expectedSource && *expectedSource != found->source()) {
    return skip(*found, Reason::sourceMismatch(*expectedSource, found->source()));
  }
  return attemptPendingExport(*found, trigger, evaluateEligibility, execute, onSkip);
}

AutomationPendingExportRetryOutcome
AutomationPendingExportForegroundRetryCoordinator::attemptPendingExport(
    const AutomationPendingExportRequest& request, AutomationPendingExportRetryTrigger trigger,
    const EvaluateEligibility& evaluateEligibility, const Execute& execute, const OnSkip& onSkip) {
  auto skip = [&](Reason reason) {
    if (onSkip) onSkip(request, trigger, reason);
    return AutomationPendingExportRetryOutcome::skipped(request, std::nullopt, trigger,
                                                        std::move(reason));
  };
  const auto eligibility = evaluateEligibility(request, trigger);
  if (!eligibility.shouldAttempt) {
    return skip(eligibility.skipReason.value_or(Reason::requestNoLongerPending(request.id())));
  }
  if (m_inFlight.count(request.id()) > 0) return skip(Reason::alreadyInFlight(request.id()));

  m_inFlight.insert(request.id());
  struct Release {
    std::set<AutomationUUID>& set;
    AutomationUUID id;
    ~Release() { set.erase(id); }
  } release{m_inFlight, request.id()};

  std::string error;
  const auto requests = readStore(*m_store, error);
  if (!requests) return skip(Reason::loadFailed(error));
  const bool stillPending =
      std::any_of(requests->begin(), requests->end(), [&](const auto& stored) {
        return stored.id() == request.id() && stored.source() == request.source();
      });
  if (!stillPending) return skip(Reason::requestNoLongerPending(request.id()));
  execute(request, trigger);
  return AutomationPendingExportRetryOutcome::executed(request, trigger);
}

std::vector<AutomationPendingExportRetryOutcome>
AutomationPendingExportForegroundRetryCoordinator::drainPendingExports(
    AutomationPendingExportRetryTrigger trigger, const EvaluateEligibility& evaluateEligibility,
    const Execute& execute, const OnSkip& onSkip) {
  std::string error;
  auto requests = readStore(*m_store, error);
  if (!requests) {
    auto reason = Reason::loadFailed(error);
    if (onSkip) onSkip(std::nullopt, trigger, reason);
    return {AutomationPendingExportRetryOutcome::skipped(std::nullopt, std::nullopt, trigger,
                                                         std::move(reason))};
  }
  sortPendingExportRequests(*requests);
  std::vector<AutomationPendingExportRetryOutcome> outcomes;
  for (const auto& request : *requests) {
    outcomes.push_back(
        attemptPendingExport(request, trigger, evaluateEligibility, execute, onSkip));
  }
  return outcomes;
}

AutomationPendingExportCompletion AutomationPendingExportCompletionPolicy::completion(
    const AutomationBackgroundExportResult& result) {
  if (result.successCount > 0) return AutomationPendingExportCompletion::clearedAfterSuccess;
  if (result.primaryFailureReason ==
      AutomationBackgroundExportFailureReason::protectedDataUnavailable) {
    return AutomationPendingExportCompletion::preservedProtectedDataUnavailable;
  }
  if (result.totalCount > 0) return AutomationPendingExportCompletion::preservedFailure;
  return AutomationPendingExportCompletion::preservedWithoutAttempt;
}

std::optional<AutomationPendingExportReason> AutomationPendingExportCompletionPolicy::pendingReason(
    const AutomationBackgroundExportResult& result) {
  if (result.successCount != 0) return std::nullopt;
  if (result.primaryFailureReason) return pendingExportReason(*result.primaryFailureReason);
  if (result.totalCount > 0) return AutomationPendingExportReason::unknown;
  return std::nullopt;
}

AutomationPendingExportReason pendingExportReason(
    AutomationBackgroundExportFailureReason failureReason) {
  switch (failureReason) {
    case AutomationBackgroundExportFailureReason::noDestination:
      return AutomationPendingExportReason::destinationAccessDenied;
    case AutomationBackgroundExportFailureReason::quotaBlocked:
      return AutomationPendingExportReason::quotaBlocked;
    case AutomationBackgroundExportFailureReason::protectedDataUnavailable:
      return AutomationPendingExportReason::protectedDataUnavailable;
    case AutomationBackgroundExportFailureReason::noData:
      return AutomationPendingExportReason::noData;
    case AutomationBackgroundExportFailureReason::cancelled:
    case AutomationBackgroundExportFailureReason::timeLimitExceeded:
    case AutomationBackgroundExportFailureReason::exportFailed:
    case AutomationBackgroundExportFailureReason::unknown:
      break;
  }
  return AutomationPendingExportReason::unknown;
}

}  // namespace kelvra::ExportAutomationKit
