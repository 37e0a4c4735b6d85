#include "export_automation/automation_pending_export_request.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

#include "base/log.h"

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

AutomationUUID uuid(const char* text) {
  return *AutomationUUID::parse(text);
}

AutomationPendingExportRequest request(const char* id, AutomationPendingExportSource source,
                                       std::vector<AutomationDate> dates,
                                       std::optional<AutomationDate> fire,
                                       AutomationDate createdAt) {
  return AutomationPendingExportRequest(uuid(id), dates, source, std::nullopt, fire, createdAt,
                                        {{"k", "v"}}, std::nullopt, utc());
}

constexpr const char* kA = "A0000000-0000-4000-8000-000000000001";
constexpr const char* kB = "B0000000-0000-4000-8000-000000000002";
constexpr const char* kC = "00000000-0000-4000-8000-000000000003";
constexpr const char* kD = "10000000-0000-4000-8000-000000000004";

class PendingStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<InMemoryKeyValueStore> defaults = std::make_shared<InMemoryKeyValueStore>();
  AutomationPendingExportStore store{
      AutomationPendingExportStore::defaultStorageKey, defaults, {"pending-"}};
  AutomationDate day = sys_days{2024y / 5 / 5};
};

TEST(AutomationPendingExportRequestTest, NormalizesDaysAndChoosesMetadata) {
  const auto may5 = sys_days{2024y / 5 / 5};
  const AutomationPendingExportRequest r(
      uuid(kA), {may5 + 10h, may5 - 1h, may5 + 8h}, AutomationPendingExportSource::shortcut,
      AutomationPendingExportReason::noData, std::nullopt, may5, {{"a", "1"}},
      std::map<std::string, std::string>{{"b", "2"}}, utc());
  EXPECT_EQ(r.dates(), (std::vector<AutomationDate>{sys_days{2024y / 5 / 4}, may5}));
  EXPECT_EQ(r.metadata(), (std::map<std::string, std::string>{{"b", "2"}}));
  const auto changed = r.withReason(AutomationPendingExportReason::quotaBlocked);
  EXPECT_EQ(changed.reason(), AutomationPendingExportReason::quotaBlocked);
  EXPECT_EQ(changed.dates(), r.dates());

  const json encoded = r;
  EXPECT_EQ(encoded.at("metadata"), encoded.at("notificationMetadata"));
  EXPECT_EQ(encoded.at("id"), kA);
  EXPECT_EQ(AutomationPendingExportRequest::fromJSON(encoded), r);
  EXPECT_FALSE(json(r.withReason(std::nullopt)).contains("reason"));
}

TEST(AutomationPendingExportRequestTest, DecodingMetadataFallbacks) {
  auto base = json(request(kA, AutomationPendingExportSource::scheduled, {}, std::nullopt,
                           sys_days{2024y / 1 / 1}));
  base.erase("metadata");
  base["notificationMetadata"] = {{"n", "1"}};
  EXPECT_EQ(AutomationPendingExportRequest::fromJSON(base).metadata().at("n"), "1");
  base.erase("notificationMetadata");
  EXPECT_TRUE(AutomationPendingExportRequest::fromJSON(base).metadata().empty());
  base["id"] = "a0000000-0000-4000-8000-000000000001";  // lower case reads too
  EXPECT_EQ(AutomationPendingExportRequest::fromJSON(base).id(), uuid(kA));
  base["reason"] = "gone";
  EXPECT_ANY_THROW(AutomationPendingExportRequest::fromJSON(base));
}

TEST_F(PendingStoreTest, UpsertReplacesTheSamePendingExport) {
  EXPECT_TRUE(store.loadRequests().empty());
  store.upsert(request(kA, AutomationPendingExportSource::scheduled, {day}, day + 9h, day));
  store.upsert(request(kB, AutomationPendingExportSource::scheduled, {day}, day + 9h, day + 1h));
  ASSERT_EQ(store.loadRequests().size(), 1u);
  EXPECT_EQ(store.loadRequests()[0].id(), uuid(kB));

  store.upsert(request(kC, AutomationPendingExportSource::scheduled, {day}, std::nullopt, day));
  store.upsert(request(kD, AutomationPendingExportSource::scheduled, {day}, std::nullopt, day));
  EXPECT_EQ(store.loadRequests().size(), 3u);

  store.upsert(request(kA, AutomationPendingExportSource::shortcut, {day}, std::nullopt, day + 2h));
  store.upsert(request("E0000000-0000-4000-8000-000000000005",
                       AutomationPendingExportSource::shortcut, {day}, std::nullopt, day + 3h));
  const auto all = store.loadRequests();
  ASSERT_EQ(all.size(), 4u);
  // createdAt order, then the id text: C (0…) before D (1…) at the same moment.
  EXPECT_EQ(all[0].id(), uuid(kC));
  EXPECT_EQ(all[1].id(), uuid(kD));
  EXPECT_EQ(all[2].id(), uuid(kB));
  EXPECT_EQ(all[3].source(), AutomationPendingExportSource::shortcut);
}

TEST_F(PendingStoreTest, Removal) {
  store.upsert(request(kA, AutomationPendingExportSource::shortcut, {day}, std::nullopt, day));
  store.upsert(request(kB, AutomationPendingExportSource::scheduled, {day}, day, day));
  store.remove(uuid(kC));
  EXPECT_EQ(store.loadRequests().size(), 2u);
  store.removeRequests({uuid(kA), uuid(kB)});
  EXPECT_TRUE(store.loadRequests().empty());
  EXPECT_EQ(defaults->values.at("pendingExportRequests"), "[]");
}

// One element that does not decode never costs the others: they load, and a
// write keeps it aside instead of dropping it.
TEST_F(PendingStoreTest, AnUndecodableElementIsKeptAsideNotLost) {
  std::vector<std::string> logged;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { logged.push_back(line); });
  auto bad = json(request(kA, AutomationPendingExportSource::shortcut, {day}, std::nullopt, day));
  bad["reason"] = "mystery";
  const auto good =
      json(request(kC, AutomationPendingExportSource::scheduled, {day}, day + 9h, day));
  defaults->values["pendingExportRequests"] = json::array({bad, good}).dump();

  ASSERT_EQ(store.loadRequests().size(), 1u);
  EXPECT_EQ(store.loadRequests()[0].id(), uuid(kC));
  const int writes = defaults->writeCount;
  store.removeRequests({});
  EXPECT_EQ(defaults->writeCount, writes);

  store.upsert(request(kB, AutomationPendingExportSource::shortcut, {day}, std::nullopt, day + 1h));
  const auto all = store.loadRequests();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id(), uuid(kC));
  EXPECT_EQ(all[1].id(), uuid(kB));
  const auto aside = json::parse(defaults->values.at("pendingExportRequests.undecodable"));
  EXPECT_EQ(aside, json::array({bad}));
  store.remove(uuid(kB));  // nothing new to keep aside: no duplicate
  EXPECT_EQ(json::parse(defaults->values.at("pendingExportRequests.undecodable")).size(), 1u);

  // A value that is not an array at all is kept whole, as its bytes.
  defaults->values["pendingExportRequests"] = "not json";
  EXPECT_TRUE(store.loadRequests().empty());
  store.upsert(request(kD, AutomationPendingExportSource::shortcut, {day}, std::nullopt, day));
  EXPECT_EQ(store.loadRequests().size(), 1u);
  const auto keptWhole = json::parse(defaults->values.at("pendingExportRequests.undecodable"));
  ASSERT_EQ(keptWhole.size(), 2u);
  EXPECT_EQ(keptWhole[1].at("undecodableBytes"), "bm90IGpzb24=");
  setLogSinkForTesting({});
  EXPECT_EQ(logged.size(), 1u);  // once per store, however often it is read
}

TEST_F(PendingStoreTest, NotificationIdentifiers) {
  EXPECT_EQ(store.notificationIdentifier(uuid(kA)), "pending-a0000000-0000-4000-8000-000000000001");
  EXPECT_EQ(AutomationPendingExportNotificationIdentifierFactory{""}.identifier(uuid(kB)),
            "b0000000-0000-4000-8000-000000000002");
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
