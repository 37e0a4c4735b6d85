#include "export_automation/export_trigger_source_policy.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

namespace kelvra::ExportAutomationKit {
namespace {

using namespace std::chrono;
using S = ExportTriggerSource;
using F = ExportTriggerSourceFamily;
using Q = ExportTriggerQuotaPolicy;
using D = ExportTriggerDestinationPolicy;
using C = ExportTriggerExecutionContext;
using U = ExportTriggerScheduleUpdatePolicy;

TEST(ExportTriggerSourcePolicyTest, PolicyTable) {
  const std::vector<ExportTriggerSourcePolicy> expected{
      {S::manual, F::manual, Q::oncePerSuccessfulRun, D::appSelected, C::foreground, U::never},
      {S::scheduled, F::scheduled, Q::never, D::localDevice, C::either, U::afterSuccessfulRun},
      {S::shortcut, F::shortcut, Q::oncePerSuccessfulRun, D::localDevice, C::foreground,
       U::whenPreviousCompleteDayWasIncluded},
      {S::silentPush, F::scheduled, Q::never, D::localDevice, C::background, U::afterSuccessfulRun},
      {S::backgroundTask, F::scheduled, Q::never, D::localDevice, C::background,
       U::afterSuccessfulRun},
      {S::scheduledWake, F::scheduled, Q::never, D::localDevice, C::background,
       U::afterSuccessfulRun},
      {S::dataSourceBackgroundDelivery, F::scheduled, Q::never, D::localDevice, C::background,
       U::afterSuccessfulRun},
      {S::notificationTapRetry, F::scheduled, Q::never, D::localDevice, C::foreground,
       U::afterSuccessfulRun},
      {S::appActiveDrain, F::scheduled, Q::never, D::localDevice, C::foreground,
       U::afterSuccessfulRun},
      {S::connectedPeer, F::connectedPeer, Q::oncePerSuccessfulRun, D::connectedPeer, C::foreground,
       U::never},
  };
  for (size_t i = 0; i < kAllExportTriggerSources.size(); ++i) {
    EXPECT_EQ(policy(kAllExportTriggerSources[i], std::nullopt), expected[i]) << i;
    if (i < 7 || i == 9) {  // the retried family matters only for retries
      EXPECT_EQ(policy(kAllExportTriggerSources[i], F::shortcut), expected[i]) << i;
    }
  }
  EXPECT_EQ(policy(S::notificationTapRetry, F::shortcut),
            (ExportTriggerSourcePolicy{S::notificationTapRetry, F::shortcut,
                                       Q::oncePerSuccessfulRun, D::localDevice, C::foreground,
                                       U::whenPreviousCompleteDayWasIncluded}));
  EXPECT_EQ(policy(S::appActiveDrain, F::connectedPeer).destinationPolicy, D::connectedPeer);

  const nlohmann::json encoded = expected[2];
  EXPECT_EQ(encoded.at("scheduleUpdatePolicy"), "when_previous_complete_day_was_included");
  EXPECT_EQ(encoded.get<ExportTriggerSourcePolicy>(), expected[2]);
}

TEST(ExportTriggerSourcePolicyTest, SourceConversions) {
  for (auto trigger :
       {AutomationBackgroundTrigger::silentPush, AutomationBackgroundTrigger::backgroundTask,
        AutomationBackgroundTrigger::scheduledWake,
        AutomationBackgroundTrigger::dataSourceBackgroundDelivery}) {
    const auto p = policy(exportTriggerSource(trigger), std::nullopt);
    EXPECT_EQ(p.sourceFamily, F::scheduled);
    EXPECT_EQ(p.executionContext, C::background);
    EXPECT_EQ(rawValue(exportTriggerSource(trigger)), rawValue(trigger));
  }
  EXPECT_EQ(exportTriggerSource(AutomationPendingExportRetryTrigger::notificationTap),
            S::notificationTapRetry);
  EXPECT_EQ(exportTriggerSource(AutomationPendingExportRetryTrigger::appActiveDrain),
            S::appActiveDrain);
  EXPECT_EQ(exportTriggerSource(AutomationPendingExportSource::shortcut), S::shortcut);
}

TEST(ExportTriggerSourcePolicyTest, QuotaAndScheduleUpdates) {
  EXPECT_TRUE(consumesQuota(Q::oncePerSuccessfulRun, 1, false));
  EXPECT_FALSE(consumesQuota(Q::oncePerSuccessfulRun, 1, true));
  EXPECT_FALSE(consumesQuota(Q::never, 5, false));

  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar berlin(icu::TimeZone::createTimeZone("Europe/Berlin"), status);
  const AutomationDate reference = sys_days{2024y / 5 / 5} + 8h;         // 10:00 in Berlin
  const AutomationDate previousDayLate = sys_days{2024y / 5 / 4} + 21h;  // 23:00 on 4 May in Berlin
  const AutomationDate sameDay = sys_days{2024y / 5 / 5} + 6h;
  const AutomationDate older = sys_days{2024y / 5 / 2};
  EXPECT_TRUE(shouldUpdateSchedule(U::afterSuccessfulRun, 1, {}, reference, berlin));
  EXPECT_FALSE(shouldUpdateSchedule(U::afterSuccessfulRun, 0, {}, reference, berlin));
  EXPECT_FALSE(shouldUpdateSchedule(U::never, 3, {previousDayLate}, reference, berlin));
  EXPECT_TRUE(shouldUpdateSchedule(U::whenPreviousCompleteDayWasIncluded, 1,
                                   {older, previousDayLate}, reference, berlin));
  EXPECT_FALSE(shouldUpdateSchedule(U::whenPreviousCompleteDayWasIncluded, 1, {older, sameDay},
                                    reference, berlin));
  EXPECT_FALSE(
      shouldUpdateSchedule(U::whenPreviousCompleteDayWasIncluded, 1, {}, reference, berlin));
  // 23:00 UTC on 4 May is already 5 May in Berlin.
  EXPECT_FALSE(shouldUpdateSchedule(U::whenPreviousCompleteDayWasIncluded, 1,
                                    {sys_days{2024y / 5 / 4} + 23h}, reference, berlin));
  const auto scheduled = policy(S::scheduled, std::nullopt);
  EXPECT_TRUE(scheduled.shouldUpdateSchedule(1, {}, reference, berlin));
  EXPECT_FALSE(scheduled.consumesQuota(1, false));
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
