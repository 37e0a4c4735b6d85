#include "export_automation/persisted_automation_configuration.h"

#include <gtest/gtest.h>

namespace kelvra::ExportAutomationKit {
namespace {

using namespace std::chrono;
using nlohmann::json;

AutomationSchedule weekly() {
  return AutomationSchedule(true, AutomationScheduleFrequency::weekly, 7, 15, 2, 45,
                            "Europe/Berlin", sys_days{2024y / 3 / 7} + 6h + 15min + 250ms);
}

TEST(PersistedAutomationConfigurationTest, SaveLoadClear) {
  auto defaults = std::make_shared<InMemoryKeyValueStore>();
  UserDefaultsAutomationConfigurationStore store("automation", defaults);
  EXPECT_FALSE(store.load());
  store.clear();

  const PersistedAutomationConfiguration bare{weekly(), std::nullopt};
  store.save(bare);
  EXPECT_EQ(store.load(), bare);
  EXPECT_EQ(store.load()->schedule.lookbackDays(), 30);
  EXPECT_FALSE(
      json::parse(defaults->values.at("automation")).contains("exportRequestConfiguration"));

  const PersistedAutomationConfiguration full{
      weekly(), AutomationExportRequestConfigurationSnapshot{3,
                                                             "daily-report",
                                                             {"csv", "json"},
                                                             std::nullopt,
                                                             std::string("\x00\xFF{bytes}", 9),
                                                             {{"k", "v"}}}};
  store.save(full);
  EXPECT_EQ(store.load(), full);
  const auto stored = json::parse(defaults->values.at("automation"));
  EXPECT_FALSE(stored.at("exportRequestConfiguration").contains("destinationID"));
  EXPECT_EQ(stored.at("exportRequestConfiguration").at("encodedConfiguration"), "AP97Ynl0ZXN9");

  store.clear();
  EXPECT_FALSE(store.load());
}

TEST(PersistedAutomationConfigurationTest, DefaultsAndBadDocuments) {
  auto defaults = std::make_shared<InMemoryKeyValueStore>();
  UserDefaultsAutomationConfigurationStore store("automation", defaults);
  defaults->values["automation"] =
      R"({"schedule":{"isEnabled":false,"frequency":"daily","preferredHour":8,"preferredMinute":0}})";
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->schedule.lookbackDays(), 1);
  EXPECT_FALSE(loaded->exportRequestConfiguration);

  defaults->values["automation"] = "not json";
  EXPECT_ANY_THROW(store.load());
  EXPECT_EQ(defaults->values["automation"], "not json");

  defaults->values["automation"] =
      R"({"schedule":{"isEnabled":true,"frequency":"hourly","preferredHour":8,"preferredMinute":0}})";
  EXPECT_ANY_THROW(store.load());
  defaults->values["automation"] =
      R"({"schedule":{"isEnabled":true,"frequency":"daily","preferredHour":8,"preferredMinute":0},
          "exportRequestConfiguration":{"schemaVersion":1,"requestKind":"k","formatIDs":[]}})";
  EXPECT_ANY_THROW(store.load());  // metadata is required
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
