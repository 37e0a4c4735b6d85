#include "export/settings/scheduled_export_runner.h"
#include "export/settings/screen_time_auto_save_writer.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using namespace kelvra;
using namespace kelvra::testing;
using namespace std::chrono;

namespace {

ExportDate utc(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

class FakePerformer : public ScheduledExportPerforming {
 public:
  std::vector<ScheduledExportJob> jobs;
  std::function<std::vector<ExportDeliveryResult>()> outcome = [] {
    return std::vector<ExportDeliveryResult>{ExportDeliveryResult{}};
  };
  std::vector<ExportDeliveryResult> runExport(const ScheduledExportJob& job) override {
    jobs.push_back(job);
    return outcome();
  }
};

ExportSchedule daily(int hour) {
  ExportSchedule s;
  s.hour = hour;
  s.sections.sections = {ExportSection::apps};
  s.relativeDateRange = RelativeDateRange::yesterday;
  return s;
}

}  // namespace

TEST(ScheduledExportRunner, DueSkipCatchUpAndOutcomes) {
  TempDir dir;
  ManualClock clock(utc(2025, 3, 2, 10));
  ExportScheduleStore store(dir.path(), clock);
  ExportSettings settings;
  settings.exportFilenameTemplate = " weekly/report ";
  ScheduledExportRunner runner(store, clock, [&] { return settings; }, dir.path() / "Downloads");
  FakePerformer performer;

  EXPECT_FALSE(runner.tick());
  EXPECT_EQ(runner.lastTickAt(), clock.now());

  auto s = daily(9);
  s.lastRunAt = utc(2025, 3, 1, 9, 0, 5);  // before today's 09:00, which has passed
  s.outputPath = "/srv/out";
  store.setSchedule(s);
  auto due = runner.tick();
  ASSERT_TRUE(due);
  runner.run(*due, performer);
  ASSERT_EQ(performer.jobs.size(), 1u);
  const auto& job = performer.jobs[0];
  EXPECT_EQ(job.outputDirectoryOverride, std::filesystem::path("/srv/out"));
  EXPECT_EQ(job.filters.startDate, utc(2025, 3, 1));
  EXPECT_EQ(job.filters.endDate, utc(2025, 3, 2));
  EXPECT_EQ(job.baseFilename, "weekly-report");
  EXPECT_TRUE(job.includeTimestamp);
  EXPECT_EQ(store.schedule()->lastRunSuccess, true);
  EXPECT_EQ(store.schedule()->lastRunAt, clock.now());

  clock.set(utc(2025, 3, 2, 23));
  EXPECT_FALSE(runner.tick());  // caught up once
  clock.set(utc(2025, 3, 3, 9));
  EXPECT_TRUE(runner.tick());

  // Disabled: no tick, but a direct run still exports and records.
  store.setEnabled(false);
  EXPECT_FALSE(runner.tick());
  performer.outcome = [] { return std::vector<ExportDeliveryResult>{}; };
  runner.run(*store.schedule(), performer);
  EXPECT_EQ(store.schedule()->lastRunError, "This destination does not have exportable data yet.");
  EXPECT_FALSE(store.schedule()->isEnabled);

  performer.outcome = []() -> std::vector<ExportDeliveryResult> {
    throw ExternalAPIExportError::missingCredential(ExternalAPIAuthMode::bearerToken);
  };
  runner.run(*store.schedule(), performer);
  EXPECT_EQ(store.schedule()->lastRunSuccess, false);
  EXPECT_EQ(store.schedule()->lastRunError,
            "A saved bearer token secret is required before exporting to this API.");
  EXPECT_FALSE(runner.isRunning());

  // One run at a time: a second request meanwhile does nothing.
  ASSERT_TRUE(runner.beginRun(*store.schedule()));
  EXPECT_FALSE(runner.beginRun(*store.schedule()));
  runner.finishRun({ExportDeliveryResult{}});
  EXPECT_FALSE(runner.isRunning());
}

TEST(ScheduledExportRunner, FolderOverride) {
  TempDir dir;
  ManualClock clock;
  ExportScheduleStore store(dir.path(), clock);
  ScheduledExportRunner runner(store, clock, [] { return ExportSettings{}; }, "/home/u/Downloads");
  EXPECT_EQ(runner.outputDirectoryOverride(ExportDeliveryDestination::localFolder("")),
            std::filesystem::path("/home/u/Downloads/kelvra Exports"));
  EXPECT_EQ(runner.outputDirectoryOverride(ExportDeliveryDestination::localFolder("  ")),
            std::filesystem::path("  "));
  EXPECT_FALSE(runner.outputDirectoryOverride(
      ExportDeliveryDestination::externalAPI(ExternalAPIExportDestination::makeNew())));
}

namespace {

class FakeRenderer : public FormattedAutoExportRendering {
 public:
  std::vector<std::pair<FilterSnapshot, ExportFormat>> calls;
  std::string render(const std::vector<ExportSection>&, ExportFormat format,
                     const FilterSnapshot& filters, const ExportSettings&) override {
    calls.emplace_back(filters, format);
    return "content " + rawValue(format);
  }
};

}  // namespace

TEST(ScreenTimeAutoSaveWriter, GateWriteAndOwnFilesOnlyCleanup) {
  TempDir dir;
  InMemoryPreferencesStore preferences;
  FakeRenderer renderer;
  ScreenTimeAutoSaveWriter writer(preferences, dir.path() / "Downloads", renderer);
  EXPECT_FALSE(writer.shouldRunFormattedAutoExport());

  ExportSettings settings;
  settings.autoSaveFormattedExportEnabled = true;
  settings.autoSaveExportFormat = ExportFormat::csv;
  settings.autoSaveExportSections = ExportSectionSelection{{ExportSection::apps}};
  settings.autoSaveFilenameTemplate = " .. ";
  settings.defaultExportDirectoryPath = (dir.path() / "out").string();
  settings.deliveryDestination = ExportDeliveryDestination::externalAPI(ExternalAPIExportDestination::makeNew());
  ASSERT_TRUE(settings.save(preferences));
  EXPECT_FALSE(writer.shouldRunFormattedAutoExport());  // no range
  settings.autoSaveRelativeDateRange = RelativeDateRange::last7Days;
  ASSERT_TRUE(settings.save(preferences));
  EXPECT_TRUE(writer.shouldRunFormattedAutoExport());

  const auto now = utc(2025, 3, 5, 14);
  writer.formattedAutoExport(now);
  const auto out = dir.path() / "out";
  EXPECT_EQ(readFile(out / "screen-time-auto.csv"), "content csv");
  EXPECT_EQ(renderer.calls.at(0).first.startDate, utc(2025, 2, 26));
  EXPECT_EQ(renderer.calls.at(0).first.endDate, now);

  // The user's own same-named file is never deleted; ours is.
  writeFile(out / "screen-time-auto.json", "user data");
  settings.autoSaveExportFormat = ExportFormat::markdown;
  ASSERT_TRUE(settings.save(preferences));
  writer.formattedAutoExport(now);
  EXPECT_TRUE(std::filesystem::exists(out / "screen-time-auto.md"));
  EXPECT_FALSE(std::filesystem::exists(out / "screen-time-auto.csv"));
  EXPECT_EQ(readFile(out / "screen-time-auto.json"), "user data");
  settings.autoSaveExportFormat = ExportFormat::obsidian;
  ASSERT_TRUE(settings.save(preferences));
  writer.formattedAutoExport(now);
  EXPECT_EQ(readFile(out / "screen-time-auto.md"), "content obsidian");

  // A folder that cannot be created leaves the earlier file alone.
  writeFile(dir.path() / "blocker", "x");
  settings.defaultExportDirectoryPath = (dir.path() / "blocker" / "sub").string();
  ASSERT_TRUE(settings.save(preferences));
  EXPECT_NO_THROW(writer.formattedAutoExport(now));
  EXPECT_EQ(readFile(out / "screen-time-auto.md"), "content obsidian");
}
