#include "export/settings/scheduled_export_runner.h"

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
