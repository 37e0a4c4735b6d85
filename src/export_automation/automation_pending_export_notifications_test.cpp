#include "export_automation/automation_pending_export_notifications.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

namespace kelvra::ExportAutomationKit {
namespace {

using namespace std::chrono;
using nlohmann::json;

const icu::Calendar& utc() {
  static const auto* calendar = [] {
    UErrorCode status = U_ZERO_ERROR;
    return new icu::GregorianCalendar(icu::TimeZone::createTimeZone("UTC"), status);
  }();
  return *calendar;
}

const AutomationUUID kID = *AutomationUUID::parse("ABCDEF00-0000-4000-8000-0000000000AA");
const AutomationDate kNow = sys_days{2024y / 5 / 5} + 12h;

AutomationPendingExportNotificationConfiguration configuration(
    std::string type = "pending-export") {
  return {{"kelvra.pending."}, std::move(type), "type", "requestID", "source", "reason",
          "pending-exports"};
}

AutomationPendingExportRequest request(
    std::optional<AutomationDate> fire,
    std::optional<AutomationPendingExportReason> reason = std::nullopt) {
  return AutomationPendingExportRequest(kID, {}, AutomationPendingExportSource::scheduled, reason,
                                        fire, kNow, {}, std::nullopt, utc());
}

struct FakeCenter final : AutomationUserNotificationCentering {
  std::vector<std::string> log;
  std::vector<AutomationNotificationRequest> added;
  bool failAdd = false;
  void add(const AutomationNotificationRequest& request) override {
    log.push_back("add " + request.identifier);
    if (failAdd) throw std::runtime_error("refused");
    added.push_back(request);
  }
  void removePendingRequests(const std::vector<std::string>& ids) override {
    log.push_back("removePending " + ids.at(0));
  }
  void removeDeliveredNotifications(const std::vector<std::string>& ids) override {
    log.push_back("removeDelivered " + ids.at(0));
  }
};

TEST(PendingExportNotificationTest, ConfigurationAndUserInfo) {
  EXPECT_EQ(configuration().threadIdentifier, "pending-exports");
  EXPECT_THROW(AutomationPendingExportNotificationConfiguration({"p"}, "t", "key", "key", "source",
                                                                "reason", "c"),
               std::invalid_argument);
  const auto without =
      AutomationPendingExportNotificationPayload::fromRequest(request(std::nullopt));
  const auto info = without.userInfo(configuration());
  EXPECT_EQ(info.size(), 3u);
  EXPECT_EQ(info.at("requestID"), "abcdef00-0000-4000-8000-0000000000aa");
  const auto with = AutomationPendingExportNotificationPayload::fromRequest(
      request(std::nullopt, AutomationPendingExportReason::noData));
  EXPECT_EQ(with.userInfo(configuration()).size(), 4u);

  EXPECT_EQ(AutomationPendingExportNotificationPayload::fromUserInfo(
                json(with.userInfo(configuration())), configuration()),
            with);
  EXPECT_FALSE(AutomationPendingExportNotificationPayload::fromUserInfo(
      json(with.userInfo(configuration())), configuration("other")));
  auto unknownReason = json(with.userInfo(configuration()));
  unknownReason["reason"] = "mystery";
  EXPECT_EQ(AutomationPendingExportNotificationPayload::fromUserInfo(unknownReason, configuration())
                ->reason,
            std::nullopt);
  auto upperSource = json(with.userInfo(configuration()));
  upperSource["source"] = "Scheduled";
  EXPECT_FALSE(
      AutomationPendingExportNotificationPayload::fromUserInfo(upperSource, configuration()));
  auto numericID = json(with.userInfo(configuration()));
  numericID["requestID"] = 7;
  EXPECT_FALSE(
      AutomationPendingExportNotificationPayload::fromUserInfo(numericID, configuration()));
}

TEST(PendingExportNotificationTest, TapRouting) {
  const AutomationPendingExportNotificationTapRouter router{
      configuration(),
      [](const std::string& identifier) { return identifier.rfind("legacy.", 0) == 0; }};
  const auto payload =
      AutomationPendingExportNotificationPayload::fromRequest(request(std::nullopt));
  EXPECT_EQ(router.route("legacy.x", json(payload.userInfo(configuration()))),
            AutomationPendingExportNotificationTapRoute::pendingExport(payload));
  EXPECT_EQ(router.route("legacy.x", json::object()),
            AutomationPendingExportNotificationTapRoute::legacyScheduledExportReminder());
  EXPECT_FALSE(router.route("other", json::object()));
}

TEST(PendingExportNotificationTest, TriggerIntervals) {
  const AutomationPendingExportFallbackNotificationPlanner planner{configuration(), 600,
                                                                   [] { return kNow; }};
  EXPECT_EQ(planner.triggerInterval(request(kNow - 300s)), 300.0);
  EXPECT_EQ(planner.triggerInterval(request(kNow - 600s + 500ms)), 1.0);
  EXPECT_EQ(planner.triggerInterval(request(kNow - 1h)), 1.0);
  EXPECT_FALSE(planner.triggerInterval(request(std::nullopt)));
  EXPECT_FALSE(planner.makeImmediatePlan(request(kNow)).triggerInterval);
  const auto plan = planner.makePlan(request(kNow));
  EXPECT_EQ(plan.identifier, "kelvra.pending.abcdef00-0000-4000-8000-0000000000aa");
  EXPECT_EQ(plan.triggerInterval, 600.0);
  EXPECT_EQ(plan.threadIdentifier, "pending-exports");
}

TEST(PendingExportNotificationTest, SchedulerReplacesReschedulesAndCancels) {
  auto center = std::make_shared<FakeCenter>();
  AutomationUserNotificationPendingExportScheduler scheduler(
      center, configuration(), 60, [] { return kNow; },
      AutomationPendingExportNotificationContentConfiguration{"Export waiting", "Open to retry",
                                                              std::nullopt});
  const std::string identifier = "kelvra.pending.abcdef00-0000-4000-8000-0000000000aa";
  scheduler.schedule(request(kNow));
  scheduler.reschedule(request(kNow));
  ASSERT_EQ(center->added.size(), 2u);
  EXPECT_EQ(center->added[0].triggerInterval, 60.0);
  EXPECT_FALSE(center->added[1].triggerInterval);
  EXPECT_EQ(center->added[0].content.title, "Export waiting");
  EXPECT_EQ(center->added[0].content.userInfo.at("type"), "pending-export");
  scheduler.cancel(kID);
  EXPECT_EQ(center->log, (std::vector<std::string>{
                             "removePending " + identifier, "add " + identifier,
                             "removePending " + identifier, "add " + identifier,
                             "removePending " + identifier, "removeDelivered " + identifier}));
  center->failAdd = true;
  EXPECT_THROW(scheduler.schedule(request(kNow)), std::runtime_error);
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
