#include "export_automation/automation_pending_export_retry.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

namespace kelvra::ExportAutomationKit {
namespace {

using namespace std::chrono;
using Trigger = AutomationPendingExportRetryTrigger;
using Reason = AutomationPendingExportRetrySkipReason;
using Coordinator = AutomationPendingExportForegroundRetryCoordinator;

const icu::Calendar& utc() {
  static const auto* calendar = [] {
    UErrorCode status = U_ZERO_ERROR;
    return new icu::GregorianCalendar(icu::TimeZone::createTimeZone("UTC"), status);
  }();
  return *calendar;
}

AutomationUUID uuid(const char* text) {
  return *AutomationUUID::parse(text);
}

AutomationPendingExportRequest request(const char* id, AutomationPendingExportSource source,
                                       AutomationDate createdAt) {
  return AutomationPendingExportRequest(uuid(id), {}, source, std::nullopt, std::nullopt, createdAt,
                                        {}, std::nullopt, utc());
}

struct FakeStore final : AutomationPendingExportStoring {
  std::vector<AutomationPendingExportRequest> requests;
  bool fail = false;
  mutable int reads = 0;
  std::vector<AutomationPendingExportRequest> loadRequests() const override {
    ++reads;
    if (fail) throw std::runtime_error("store unreadable");
    return requests;
  }
  void upsert(const AutomationPendingExportRequest&) override {}
  void remove(const AutomationUUID&) override {}
  void removeRequests(const std::set<AutomationUUID>&) override {}
  std::string notificationIdentifier(const AutomationUUID& id) const override {
    return id.lowercaseString();
  }
};

constexpr const char* kA = "0A000000-0000-4000-8000-000000000001";
const AutomationDate kAt = sys_days{2024y / 5 / 5} + 9h;

class RetryTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
  Coordinator coordinator{store};
  std::vector<std::string> executed;
  std::vector<std::string> skips;
  Coordinator::EvaluateEligibility always = [](const auto&, Trigger) {
    return AutomationPendingExportRetryEligibility::attempt();
  };
  Coordinator::Execute execute = [this](const AutomationPendingExportRequest& r, Trigger) {
    executed.push_back(r.id().uppercaseString());
  };
  Coordinator::OnSkip onSkip = [this](const std::optional<AutomationPendingExportRequest>& r,
                                      Trigger, const Reason& reason) {
    skips.push_back((r ? r->id().uppercaseString() : std::string("none")) + ":" +
                    std::to_string(static_cast<int>(reason.kind)));
  };
};

TEST_F(RetryTest, RetryPathsAndSourceCheck) {
  store->requests = {request(kA, AutomationPendingExportSource::shortcut, kAt)};
  auto outcome = coordinator.retryPendingExport(uuid(kA), std::nullopt, Trigger::notificationTap,
                                                always, execute, onSkip);
  EXPECT_EQ(outcome, AutomationPendingExportRetryOutcome::executed(store->requests[0],
                                                                   Trigger::notificationTap));
  EXPECT_EQ(store->reads, 2);

  outcome = coordinator.retryPendingExport(uuid(kA), AutomationPendingExportSource::scheduled,
                                           Trigger::notificationTap, always, execute, onSkip);
  EXPECT_EQ(outcome.skipReason, Reason::sourceMismatch(AutomationPendingExportSource::scheduled,
                                                       AutomationPendingExportSource::shortcut));
  EXPECT_EQ(outcome.requestID, uuid(kA));
  EXPECT_EQ(executed.size(), 1u);

  const auto missing = uuid("FF000000-0000-4000-8000-000000000009");
  outcome = coordinator.retryPendingExport(missing, std::nullopt, Trigger::notificationTap, always,
                                           execute, onSkip);
  EXPECT_EQ(outcome.skipReason, Reason::requestNotFound(missing));
  EXPECT_EQ(outcome.requestID, missing);
  EXPECT_FALSE(outcome.request);
  EXPECT_EQ(skips.back(), "none:1");

  store->fail = true;
  outcome = coordinator.retryPendingExport(missing, std::nullopt, Trigger::notificationTap, always,
                                           execute);
  EXPECT_EQ(outcome.skipReason, Reason::loadFailed("store unreadable"));
  EXPECT_EQ(outcome.requestID, missing);
}

TEST_F(RetryTest, EligibilityAndInFlight) {
  store->requests = {request(kA, AutomationPendingExportSource::scheduled, kAt)};
  auto refuse = [](const auto&, Trigger) {
    return AutomationPendingExportRetryEligibility{false, std::nullopt};
  };
  auto outcome = coordinator.attemptPendingExport(store->requests[0], Trigger::appActiveDrain,
                                                  refuse, execute, onSkip);
  EXPECT_EQ(outcome.skipReason, Reason::requestNoLongerPending(uuid(kA)));
  auto allowWithReason = [](const auto&, Trigger) {
    return AutomationPendingExportRetryEligibility{true, Reason::scheduleDisabled()};
  };
  EXPECT_TRUE(coordinator
                  .attemptPendingExport(store->requests[0], Trigger::appActiveDrain,
                                        allowWithReason, execute)
                  .didExecute);

  // A nested retry while the first attempt is inside execute is refused.
  std::optional<AutomationPendingExportRetryOutcome> nested;
  Coordinator::Execute reentrant = [&](const AutomationPendingExportRequest& r, Trigger) {
    EXPECT_EQ(coordinator.inFlightRequestIDs().count(r.id()), 1u);
    nested = coordinator.retryPendingExport(r.id(), std::nullopt, Trigger::notificationTap, always,
                                            execute, onSkip);
  };
  outcome = coordinator.retryPendingExport(uuid(kA), std::nullopt, Trigger::appActiveDrain, always,
                                           reentrant, onSkip);
  EXPECT_TRUE(outcome.didExecute);
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->skipReason, Reason::alreadyInFlight(uuid(kA)));
  EXPECT_TRUE(coordinator.inFlightRequestIDs().empty());
  EXPECT_TRUE(
      coordinator
          .retryPendingExport(uuid(kA), std::nullopt, Trigger::notificationTap, always, execute)
          .didExecute);
}

TEST_F(RetryTest, DrainOrderAndVanishedRequests) {
  store->requests = {
      request("90000000-0000-4000-8000-000000000001", AutomationPendingExportSource::scheduled,
              kAt + 1h),
      request("10000000-0000-4000-8000-000000000002", AutomationPendingExportSource::shortcut, kAt),
      request("00000000-0000-4000-8000-000000000003", AutomationPendingExportSource::scheduled,
              kAt)};
  // The second request attempted changes source after the drain's read.
  Coordinator::Execute mutate = [&](const AutomationPendingExportRequest& r, Trigger) {
    executed.push_back(r.id().uppercaseString());
    if (executed.size() == 1) {
      store->requests[1] = request("10000000-0000-4000-8000-000000000002",
                                   AutomationPendingExportSource::scheduled, kAt);
    }
  };
  const auto outcomes =
      coordinator.drainPendingExports(Trigger::appActiveDrain, always, mutate, onSkip);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(executed, (std::vector<std::string>{"00000000-0000-4000-8000-000000000003",
                                                "90000000-0000-4000-8000-000000000001"}));
  EXPECT_EQ(outcomes[1].skipReason,
            Reason::requestNoLongerPending(uuid("10000000-0000-4000-8000-000000000002")));
  EXPECT_TRUE(coordinator.inFlightRequestIDs().empty());

  store->requests.clear();
  skips.clear();
  EXPECT_TRUE(
      coordinator.drainPendingExports(Trigger::appActiveDrain, always, execute, onSkip).empty());
  EXPECT_TRUE(skips.empty());
  store->fail = true;
  const auto failed =
      coordinator.drainPendingExports(Trigger::appActiveDrain, always, execute, onSkip);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_FALSE(failed[0].requestID);
  EXPECT_EQ(skips, (std::vector<std::string>{"none:0"}));
}

TEST(PendingExportCompletionPolicyTest, ClassifiesResults) {
  using F = AutomationBackgroundExportFailureReason;
  using C = AutomationPendingExportCompletion;
  using P = AutomationPendingExportReason;
  auto result = [](std::int64_t success, std::int64_t total, std::optional<F> reason) {
    return AutomationBackgroundExportResult{success, total, reason, false};
  };
  EXPECT_EQ(AutomationPendingExportCompletionPolicy::completion(
                result(1, 1, F::protectedDataUnavailable)),
            C::clearedAfterSuccess);
  EXPECT_EQ(AutomationPendingExportCompletionPolicy::completion(
                result(0, 0, F::protectedDataUnavailable)),
            C::preservedProtectedDataUnavailable);
  EXPECT_EQ(AutomationPendingExportCompletionPolicy::completion(result(0, 3, F::noData)),
            C::preservedFailure);
  EXPECT_EQ(AutomationPendingExportCompletionPolicy::completion(result(0, 0, std::nullopt)),
            C::preservedWithoutAttempt);
  EXPECT_TRUE(clearsPendingRequest(C::clearedAfterSuccess));
  EXPECT_TRUE(isProtectedDataUnavailable(C::preservedProtectedDataUnavailable));

  EXPECT_FALSE(AutomationPendingExportCompletionPolicy::pendingReason(result(0, 0, std::nullopt)));
  EXPECT_EQ(AutomationPendingExportCompletionPolicy::pendingReason(result(0, 2, std::nullopt)),
            P::unknown);
  EXPECT_EQ(
      AutomationPendingExportCompletionPolicy::pendingReason(result(0, 5, F::timeLimitExceeded)),
      P::unknown);
  EXPECT_EQ(AutomationPendingExportCompletionPolicy::pendingReason(result(0, 1, F::noDestination)),
            P::destinationAccessDenied);
  EXPECT_FALSE(AutomationPendingExportCompletionPolicy::pendingReason(result(2, 5, F::noData)));
  EXPECT_EQ(AutomationPendingExportRetryTriggerFromRawValue("notification_tap"),
            Trigger::notificationTap);
  EXPECT_ANY_THROW(nlohmann::json("app_active").get<Trigger>());
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
