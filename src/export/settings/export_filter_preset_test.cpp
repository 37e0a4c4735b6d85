#include "export/settings/export_filter_preset.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using namespace kelvra;
using namespace kelvra::testing;

TEST(ExportFilterPreset, SummariesAndLabels) {
  std::vector<std::string> summaries;
  for (const auto& preset : ExportFilterPreset::builtInPresets())
    summaries.push_back(preset.summary());
  EXPECT_EQ(summaries, (std::vector<std::string>{"Work Hours \u2022 Weekdays", "After Hours",
                                                 "Weekends", "\u2265 30m", "\u2264 5m"}));
  ExportFilterPreset none;
  none.selectedWeekdays = ExportFilterPreset::allDays();
  EXPECT_EQ(none.summary(), "No filters");
  ExportFilterPreset some = none;
  some.timeRanges = {TimeRangeConfig::evening(), TimeRangeConfig::lateNight()};
  some.selectedWeekdays = {0, 3};
  some.selectedApps = {"a", "b", "c"};
  some.appFilterMode = AppFilterMode::exclude;
  some.minDurationSeconds = 5400;
  EXPECT_EQ(some.summary(), "3 apps excluding \u2022 2 time ranges \u2022 Sun, Wed \u2022 \u2265 1.5h");
  EXPECT_EQ((TimeRangeConfig{"x", "", 0, 12}.displayName()), "12 AM \u2013 12 PM");
  EXPECT_EQ((TimeRangeConfig{"y", "", 13, 23}.displayName()), "1 PM \u2013 11 PM");
}

TEST(ExportFilterPreset, ApplyIncludeExcludeClampAndWeekdays) {
  FilterSnapshot snapshot;
  snapshot.selectedApps = {"Old"};
  snapshot.weekdayFilter = {2};
  ExportFilterPreset preset;
  preset.selectedWeekdays = ExportFilterPreset::allDays();
  preset.timeRanges = {TimeRangeConfig{"r", "", 25, -3}};
  preset.apply(snapshot);
  EXPECT_EQ(snapshot.selectedApps, std::set<std::string>{"Old"});
  EXPECT_EQ(snapshot.weekdayFilter, std::set<int>{2});
  ASSERT_EQ(snapshot.timeOfDayRanges.size(), 1u);
  EXPECT_EQ(snapshot.timeOfDayRanges[0].startHour, 23);
  EXPECT_EQ(snapshot.timeOfDayRanges[0].endHour, 0);

  preset.selectedApps = {"Mail"};
  preset.selectedWeekdays = {6};
  preset.apply(snapshot);
  EXPECT_EQ(snapshot.selectedApps, std::set<std::string>{"Mail"});
  EXPECT_EQ(snapshot.weekdayFilter, std::set<int>{6});

  // Exclude mode leaves out the named apps.
  FilterSnapshot all;
  preset.appFilterMode = AppFilterMode::exclude;
  preset.apply(all, {"Mail", "Editor", "Browser"});
  EXPECT_EQ(all.selectedApps, (std::set<std::string>{"Browser", "Editor"}));
  FilterSnapshot narrowed;
  narrowed.selectedApps = {"Mail", "Editor"};
  preset.apply(narrowed, {"Mail", "Editor", "Browser"});
  EXPECT_EQ(narrowed.selectedApps, std::set<std::string>{"Editor"});
}

TEST(ExportFilterPresetStore, PersistsDuplicatesAndKeepsBadFilesAside) {
  TempDir dir;
  ManualClock clock(1'700'000'000.0);
  const auto folder = dir.path() / "kelvra";
  {
    ExportFilterPresetStore store(folder, clock);
    EXPECT_TRUE(store.presets().empty());
    const auto& afterHours = ExportFilterPreset::builtInPresets()[1];
    auto copy = store.duplicate(afterHours);
    EXPECT_EQ(copy.name, "After Hours Copy");
    EXPECT_NE(copy.id, afterHours.id);
    EXPECT_EQ(copy.timeRanges[0].id, afterHours.timeRanges[0].id);
    EXPECT_EQ(copy.createdAt, clock.now());

    auto unknown = copy;
    unknown.id = "nope";
    const auto before = readFile(store.storageURL());
    store.update(unknown);
    EXPECT_EQ(readFile(store.storageURL()), before);
    EXPECT_EQ(permissionsOf(store.storageURL()), 0600u);
  }
  ExportFilterPresetStore reopened(folder, clock);
  ASSERT_EQ(reopened.presets().size(), 1u);
  EXPECT_EQ(reopened.presets()[0].name, "After Hours Copy");
  reopened.remove(reopened.presets()[0].id);
  EXPECT_TRUE(reopened.presets().empty());

  const auto file = folder / ExportFilterPresetStore::kFileName;
  const std::string bad = R"([{"id":"A","name":"x","createdAt":0,"modifiedAt":0,"selectedApps":[],)"
                          R"("appFilterMode":"sometimes","timeRanges":[],"selectedWeekdays":[]}])";
  writeFile(file, bad);
  ExportFilterPresetStore broken(folder, clock);
  EXPECT_TRUE(broken.presets().empty());
  EXPECT_EQ(readFile(file), bad);
  ExportFilterPreset fresh;
  fresh.id = "B";
  broken.add(fresh);
  EXPECT_EQ(readFile(folder / "export-filter-presets.json.corrupt"), bad);
  EXPECT_EQ(ExportFilterPresetStore(folder, clock).presets().size(), 1u);
}
