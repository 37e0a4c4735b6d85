#include "export/settings/export_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/failing_preferences_store.h"

using namespace kelvra;
using namespace std::chrono;

namespace {

ExportDate utc(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

nlohmann::json storedJson(PreferencesStore& preferences) {
  auto bytes = preferences.dataValue(ExportSettings::kPreferencesKey);
  return nlohmann::json::parse(bytes->begin(), bytes->end());
}

void store(PreferencesStore& preferences, const nlohmann::json& json) {
  const auto text = json.dump();
  preferences.setData(ExportSettings::kPreferencesKey, Bytes(text.begin(), text.end()));
}

}  // namespace

TEST(ExportSettings, NothingStoredGivesDefaultsAndRoundTripsWithoutAbsentKeys) {
  InMemoryPreferencesStore preferences;
  const ExportSettings defaults = ExportSettings::load(preferences);
  EXPECT_EQ(defaults, ExportSettings{});
  EXPECT_EQ(defaults.csvOptions.delimiter, CSVDelimiter::comma);
  EXPECT_EQ(defaults.obsidianOptions.dailyNoteFormat, "yyyy-MM-dd");
  EXPECT_FALSE(defaults.autoSaveFormattedExportEnabled);

  ASSERT_TRUE(defaults.save(preferences));
  const auto json = storedJson(preferences);
  EXPECT_EQ(json.size(), 6u);  // the six required keys only
  EXPECT_FALSE(json.contains("autoSaveFilenameTemplate"));
  EXPECT_EQ(ExportSettings::load(preferences), defaults);
}

TEST(ExportSettings, FullRoundTrip) {
  InMemoryPreferencesStore preferences;
  ExportSettings s;
  s.timestampFormat = ExportTimestampFormat::unixEpoch;
  s.csvOptions.delimiter = CSVDelimiter::tab;
  s.obsidianOptions.customTags = {"b", "a"};
  s.defaultExportDirectoryPath = "/tmp/out";
  auto api = ExternalAPIExportDestination::makeNew();
  api.endpointURLString = "https://example.com/in";
  api.customHeaders.push_back({"ID-1", "X-Team", "blue", false});
  s.deliveryDestination = ExportDeliveryDestination::externalAPI(api);
  s.externalAPIDestination = api;
  s.fieldSelections["details"] = {{ExportField::durationSeconds, ExportField::appName}};
  s.autoSaveExportFormat = ExportFormat::markdown;
  s.autoSaveExportSections = ExportSectionSelection{{ExportSection::apps, ExportSection::summary,
                                                     ExportSection::apps}};
  s.autoSaveRelativeDateRange = RelativeDateRange::last7Days;
  s.autoSaveFilenameTemplate = "auto";
  s.autoSaveFormattedExportEnabled = true;
  ASSERT_TRUE(s.save(preferences));
  EXPECT_EQ(ExportSettings::load(preferences), s);
  const auto json = storedJson(preferences);
  EXPECT_EQ(json["csvOptions"]["delimiter"], "\t");
  EXPECT_EQ(json["autoSaveExportSections"]["sections"],
            nlohmann::json({"apps", "summary", "apps"}));
  EXPECT_TRUE(json["deliveryDestination"]["externalAPI"].contains("_0"));
}

TEST(ExportSettings, AnyBadValueDiscardsTheWholeDocumentButKeepsItAside) {
  InMemoryPreferencesStore preferences;
  ExportSettings s;
  s.autoSaveFilenameTemplate = "kept";
  s.exportFilenameTemplate = "report";
  nlohmann::json good = s;

  auto withoutOptional = good;
  withoutOptional.erase("autoSaveFilenameTemplate");
  store(preferences, withoutOptional);
  auto loaded = ExportSettings::load(preferences);
  EXPECT_FALSE(loaded.autoSaveFilenameTemplate);
  EXPECT_EQ(loaded.exportFilenameTemplate, "report");

  const std::vector<std::function<void(nlohmann::json&)>> breakers{
      [](nlohmann::json& j) { j.erase("fieldSelections"); },
      [](nlohmann::json& j) { j["csvOptions"].erase("includeMetadataComments"); },
      [](nlohmann::json& j) { j["autoSaveExportSections"] = {{"sections", {"Apps"}}}; },
      [](nlohmann::json& j) { j["fieldSelections"]["details"] = {{"selectedFields", {"nope"}}}; },
      [](nlohmann::json& j) {
        j["deliveryDestination"] = {{"localFolder", nlohmann::json::object()},
                                    {"externalAPI", nlohmann::json::object()}};
      },
      [](nlohmann::json& j) {
        auto api = nlohmann::json(ExternalAPIExportDestination::makeNew());
        api.erase("retryCount");
        j["externalAPIDestination"] = api;
      },
  };
  for (std::size_t i = 0; i < breakers.size(); ++i) {
    auto bad = good;
    breakers[i](bad);
    store(preferences, bad);
    EXPECT_EQ(ExportSettings::load(preferences), ExportSettings{}) << "case " << i;
  }
  // The undecodable document survives the next save under a side key.
  ASSERT_TRUE(ExportSettings{}.save(preferences));
  auto aside = preferences.dataValue(std::string(ExportSettings::kPreferencesKey) + ".corrupt");
  ASSERT_TRUE(aside);
  EXPECT_TRUE(nlohmann::json::parse(aside->begin(), aside->end()).contains("externalAPIDestination"));
}

TEST(ExportSettings, AFailedWriteIsReportedWithItsReason) {
  kelvra::testing::FailingPreferencesStore preferences;
  preferences.failWith("No space left on device");
  std::string error;
  EXPECT_FALSE(ExportSettings{}.save(preferences, &error));
  EXPECT_EQ(error, "No space left on device");
  preferences.succeed();
  EXPECT_TRUE(ExportSettings{}.save(preferences, &error));
}

TEST(ExportSettings, LocalFolderDestinationForms) {
  auto absent = nlohmann::json::parse(R"({"localFolder":{"path":null},"other":1})")
                    .get<ExportDeliveryDestination>();
  EXPECT_EQ(absent, ExportDeliveryDestination::localFolder(std::nullopt));
  EXPECT_EQ(nlohmann::json(ExportDeliveryDestination::localFolder(std::nullopt)).dump(),
            R"({"localFolder":{}})");
  try {
    nlohmann::json::object().get<ExportDeliveryDestination>();
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.");
  }
}

TEST(ExportSettings, SanitizedFilename) {
  const std::string fb = "kelvra-export";
  EXPECT_EQ(ExportSettings::sanitizedFilename("  My/Report: final.  ", fb), "My-Report- final");
  EXPECT_EQ(ExportSettings::sanitizedFilename("...", fb), fb);
  EXPECT_EQ(ExportSettings::sanitizedFilename(std::nullopt, fb), fb);
  EXPECT_EQ(ExportSettings::sanitizedFilename(" \n ", "screen-time-auto"), "screen-time-auto");
  EXPECT_EQ(ExportSettings::sanitizedFilename(std::string(200, 'a'), fb), std::string(120, 'a'));
  EXPECT_EQ(ExportSettings::sanitizedFilename("a\tb\u200bc", fb), "a-b-c");
  // An emoji with a modifier is one character.
  std::string emoji;
  for (int i = 0; i < 121; ++i) emoji += "\U0001F44D\U0001F3FD";
  const auto cut = ExportSettings::sanitizedFilename(emoji, fb);
  EXPECT_EQ(cut.size(), 120u * 8u);
}

TEST(ExportSettings, TimestampsAndFormatsInTheCurrentZone) {
  EXPECT_EQ(ExportSettings::timestampedFilename("", utc(2025, 3, 5), false), "");
  EXPECT_EQ(ExportSettings::timestampedFilename("report", utc(2025, 3, 5, 14, 7, 9), true),
            "report-20250305-140709");
  const auto date = utc(2025, 3, 5, 14, 7, 9) + milliseconds(900);
  EXPECT_EQ(format(ExportTimestampFormat::iso8601Full, date), "2025-03-05T14:07:09Z");
  EXPECT_EQ(format(ExportTimestampFormat::iso8601DateHour, date), "2025-03-05T14");
  EXPECT_EQ(format(ExportTimestampFormat::dateOnly, date), "2025-03-05");
  EXPECT_EQ(format(ExportTimestampFormat::unixEpoch, date), "1741183629");
  EXPECT_EQ(format(ExportTimestampFormat::unixEpoch, utc(1969, 12, 31, 23, 59, 58) + milliseconds(500)),
            "-1");
}

TEST(RelativeDateRange, Resolution) {
  const auto midnight = utc(2025, 1, 15);
  EXPECT_EQ(dateRange(RelativeDateRange::today, midnight), std::pair(midnight, midnight));
  EXPECT_EQ(dateRange(RelativeDateRange::yesterday, midnight),
            std::pair(utc(2025, 1, 14), midnight));
  const auto now = utc(2025, 1, 15, 10, 30);
  EXPECT_EQ(dateRange(RelativeDateRange::last7Days, now), std::pair(utc(2025, 1, 8), now));
  EXPECT_EQ(dateRange(RelativeDateRange::lastMonth, now),
            std::pair(utc(2024, 12, 1), utc(2025, 1, 1)));
  EXPECT_EQ(dateRange(RelativeDateRange::thisYear, now), std::pair(utc(2025, 1, 1), now));
  const auto week = dateRange(RelativeDateRange::lastWeek, now);
  EXPECT_EQ(week.second - week.first, hours(24 * 7));
  EXPECT_LE(week.second, dateRange(RelativeDateRange::thisWeek, now).first);
}

TEST(ExportSections, ColumnsAndVocabularies) {
  EXPECT_EQ(allExportSections().size(), 18u);
  EXPECT_EQ(allExportFields().size(), 35u);
  EXPECT_EQ(rawValue(ExportField::character), "char");
  EXPECT_FALSE(exportSectionFromRaw("Apps"));
  EXPECT_EQ(rawSessionColumns(ExportFieldSelection{{ExportField::durationSeconds, ExportField::appName}}),
            (std::vector{ExportField::appName, ExportField::durationSeconds}));
  EXPECT_EQ(rawSessionColumns(ExportFieldSelection{{ExportField::word}}).size(), 4u);
  EXPECT_EQ(rawSessionColumns(std::nullopt).size(), 4u);
}

TEST(ExportProgress, StatusAndNotifications) {
  ExportProgress progress;
  int changes = 0;
  progress.setObserver([&] { ++changes; });
  EXPECT_EQ(progress.statusText(), "Preparing...");
  EXPECT_EQ(progress.fraction(), 0.0);
  progress.setTotalRows(4);
  progress.setTotalRows(4);
  progress.setCurrentRow(1);
  EXPECT_EQ(changes, 2);
  EXPECT_DOUBLE_EQ(progress.fraction(), 0.25);
  progress.setCancelled(true);
  EXPECT_EQ(progress.statusText(), "Export cancelled");
  progress.markComplete();
  EXPECT_EQ(progress.statusText(), "Export complete");
  EXPECT_EQ(progress.currentRow(), 4);
}
