#include "export_automation/automation_scheduled_background_runner.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

namespace kelvra::ExportAutomationKit {
namespace {

using namespace std::chrono;
using Work = AutomationPreparedScheduledBackgroundWork<std::string>;
using Outcome = AutomationScheduledBackgroundRunOutcome<std::string, int>;

const icu::Calendar& utc() {
  static const auto* calendar = [] {
    UErrorCode status = U_ZERO_ERROR;
    return new icu::GregorianCalendar(icu::TimeZone::createTimeZone("UTC"), status);
  }();
  return *calendar;
}

AutomationSchedule daily(bool enabled = true, std::int64_t lookback = 3) {
  return AutomationSchedule(enabled, AutomationScheduleFrequency::daily, 9, 30, 1, lookback, "UTC",
                            std::nullopt);
}

const AutomationDate kNow = sys_days{2024y / 5 / 5} + 12h;

struct Calls {
  std::vector<std::string> log;
  std::optional<Work> work;
  std::vector<AutomationDate> exportedDays;
};

Outcome run(const AutomationScheduledBackgroundRunner& runner, const AutomationSchedule& schedule,
            std::optional<AutomationDate> requested, Calls& calls) {
  return runner.run<std::string, int>(
      AutomationBackgroundTrigger::silentPush, schedule, requested, kNow,
      [&](const AutomationScheduledBackgroundRunContext&) {
        calls.log.push_back("load");
        return calls.work;
      },
      [&](const std::optional<Work>&) { calls.log.push_back("resolved"); },
      [&](const AutomationScheduledBackgroundPreparedRun<std::string>&) {
        calls.log.push_back("willExport");
      },
      [&](const std::vector<AutomationDate>& days, const AutomationScheduledBackgroundRunContext&) {
        calls.log.push_back("export");
        calls.exportedDays = days;
        return std::pair{42, AutomationBackgroundExportResult::success(1)};
      });
}

TEST(ScheduledBackgroundRunnerTest, DisabledScheduleIsSkipped) {
  Calls calls;
  const auto outcome = run(AutomationScheduledBackgroundRunner(utc()), daily(false), kNow, calls);
  EXPECT_EQ(outcome.skipReason, AutomationBackgroundSkipReason::scheduleDisabled);
  EXPECT_FALSE(outcome.context);
  EXPECT_TRUE(calls.log.empty());
  EXPECT_FALSE(outcome.hasSuccessfulExports());
}

TEST(ScheduledBackgroundRunnerTest, LookbackRunWithoutPendingWork) {
  Calls calls;
  const auto outcome =
      run(AutomationScheduledBackgroundRunner(utc()), daily(), std::nullopt, calls);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"load", "resolved", "willExport", "export"}));
  EXPECT_EQ(outcome.context->resolvedFireDate, sys_days{2024y / 5 / 5} + 9h + 30min);
  EXPECT_FALSE(outcome.context->requestedFireDate);
  ASSERT_EQ(outcome.dates.size(), 3u);
  EXPECT_EQ(outcome.dates.front(), sys_days{2024y / 5 / 2});
  EXPECT_EQ(outcome.dateRange,
            (AutomationBackgroundDateRange{sys_days{2024y / 5 / 2}, sys_days{2024y / 5 / 4}, 3}));
  EXPECT_EQ(outcome.exportResult, 42);
  EXPECT_TRUE(outcome.hasSuccessfulExports());
  EXPECT_EQ(nlohmann::json(*outcome.dateRange).get<AutomationBackgroundDateRange>(),
            *outcome.dateRange);
}

TEST(ScheduledBackgroundRunnerTest, PendingWorkDecidesTheDays) {
  const AutomationScheduledBackgroundRunner runner(utc());
  Calls calls;
  const AutomationDate future = kNow + 72h;
  calls.work = Work{"pending", {}, sys_days{2024y / 5 / 1} + 9h + 30min};
  auto outcome = run(runner, daily(), future, calls);
  EXPECT_EQ(outcome.context->resolvedFireDate, future);
  EXPECT_TRUE(calls.exportedDays.empty());
  EXPECT_EQ(outcome.dateRange,
            (AutomationBackgroundDateRange{sys_days{2024y / 4 / 30}, sys_days{2024y / 4 / 30}, 0}));

  calls.work = Work{"pending", {sys_days{2024y / 5 / 3}, sys_days{2024y / 5 / 1}}, std::nullopt};
  outcome = run(runner, daily(), std::nullopt, calls);
  // Days given newest first still make a range that starts at the oldest.
  EXPECT_EQ(outcome.dateRange,
            (AutomationBackgroundDateRange{sys_days{2024y / 5 / 1}, sys_days{2024y / 5 / 3}, 2}));
  EXPECT_EQ(calls.exportedDays, (std::vector<AutomationDate>{sys_days{2024y / 5 / 1}, sys_days{2024y / 5 / 3}}));
  EXPECT_EQ(outcome.pendingWork->request, "pending");
}

TEST(ScheduledBackgroundRunnerTest, ResultHelpers) {
  EXPECT_EQ(AutomationBackgroundExportResult::success(0),
            (AutomationBackgroundExportResult{0, 0, std::nullopt, false}));
  EXPECT_FALSE(AutomationBackgroundExportResult::success(0).hasSuccessfulExports());
  EXPECT_EQ(AutomationBackgroundExportResult::success(3).totalCount, 3);
  EXPECT_EQ(AutomationBackgroundExportResult::timeLimitExceeded(4).primaryFailureReason,
            AutomationBackgroundExportFailureReason::timeLimitExceeded);
  EXPECT_EQ(AutomationBackgroundTriggerFromRawValue("data_source_background_delivery"),
            AutomationBackgroundTrigger::dataSourceBackgroundDelivery);
  EXPECT_FALSE(AutomationBackgroundExportFailureReasonFromRawValue("Unknown"));
}

TEST(PendingScheduledExportRequestBuilderTest, ReusesTheScheduledRequestOfTheSameFireTime) {
  int ids = 0;
  int clock = 0;
  const AutomationPendingScheduledExportRequestBuilder builder(
      utc(), [&] { return kNow + seconds(++clock); },
      [&] {
        std::array<std::uint8_t, 16> bytes{};
        bytes[15] = static_cast<std::uint8_t>(++ids);
        return AutomationUUID(bytes);
      },
      {{"origin", "background"}});
  const AutomationDate fire = sys_days{2024y / 5 / 5} + 9h + 30min;
  const auto first = builder.makeRequest(daily(), fire, {});
  EXPECT_EQ(first.dates().size(), 3u);
  EXPECT_EQ(first.source(), AutomationPendingExportSource::scheduled);
  EXPECT_EQ(first.metadata().at("origin"), "background");

  const auto again =
      builder.makeRequest(daily(), fire, {first.withReason(AutomationPendingExportReason::noData)});
  EXPECT_EQ(again.id(), first.id());
  EXPECT_EQ(again.createdAt(), first.createdAt());
  EXPECT_FALSE(again.reason());

  const AutomationPendingExportRequest shortcut(first.id(), {},
                                                AutomationPendingExportSource::shortcut,
                                                std::nullopt, fire, kNow, {}, std::nullopt, utc());
  EXPECT_NE(builder.makeRequest(daily(), fire, {shortcut}).id(), first.id());
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
