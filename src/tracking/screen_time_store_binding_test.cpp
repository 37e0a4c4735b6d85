#include "tracking/screen_time_store_binding.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "categories/category_mapping_store.h"
#include "platform/app_registry/app_registry.h"
#include "sql/database.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tracking/local_time.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::readFile;
using kelvra::testing::ScopedEnv;
using kelvra::testing::TempDir;

RecordedSession session(const std::string& app, double start, double seconds) {
  RecordedSession s;
  s.appName = app;
  s.startText = "2025-06-15T15:06:40";
  s.durationSeconds = seconds;
  s.sourceTimestamp = start;
  s.deviceId = "device";
  s.start = timePointFromSeconds(start);
  return s;
}

int64_t rowCount(const std::filesystem::path& db) {
  auto connection = sql::Database::open(db);
  auto count = connection.prepare("SELECT COUNT(*) FROM usage");
  count.step();
  return count.columnInt64(0);
}

TEST(ScreenTimeUsageRowWriter, InsertsOnceAndCountsARepeatAsCompleted) {
  TempDir dir;
  ScreenTimeUsageRowWriter writer([&] { return dir.path(); });
  EXPECT_TRUE(writer.insertUsageRow(session("code", 1000, 5)));
  EXPECT_TRUE(writer.insertUsageRow(session("code", 1000, 5)));
  EXPECT_TRUE(writer.insertUsageRow(session("code", 1010, 3)));
  EXPECT_EQ(rowCount(dir / "screentime.db"), 2);
}

// The inserts share one connection, so the write-ahead log is not copied
// into the file after every row; a file removed (or replaced) under it gets
// the next row all the same, never the removed one.
TEST(ScreenTimeUsageRowWriter, KeepsItsConnectionWhileTheFileStaysTheSame) {
  TempDir dir;
  const auto database = dir / "screentime.db";
  const std::filesystem::path log = database.string() + "-wal";
  {
    ScreenTimeUsageRowWriter writer([&] { return dir.path(); });
    ASSERT_TRUE(writer.insertUsageRow(session("code", 1000, 5)));
    ASSERT_TRUE(writer.insertUsageRow(session("code", 1010, 3)));
    EXPECT_TRUE(std::filesystem::exists(log)) << "copied and removed at a close";
    EXPECT_EQ(rowCount(database), 2);

    for (const auto* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(database.string() + suffix);
    ASSERT_TRUE(writer.insertUsageRow(session("code", 1020, 4)));
    EXPECT_EQ(rowCount(database), 1);
  }
  // The last close copies the log in.
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(rowCount(database), 1);
}

TEST(ScreenTimeUsageRowWriter, ReportsAnUnusableFolder) {
  TempDir dir;
  kelvra::testing::writeFile(dir / "not-a-folder", "x");
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  ScreenTimeUsageRowWriter writer([&] { return dir / "not-a-folder"; });
  EXPECT_FALSE(writer.insertUsageRow(session("code", 1000, 5)));
  setLogSinkForTesting({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[ActiveAppTracker] Error: ", 0), 0u) << lines[0];
}

// A year of the real store: each snapshot after the first reads and encodes
// again only the days whose usage changed (and the running session's), is
// the same document as one made from scratch, and leaves an unchanged file
// alone.
TEST(ScreenTimeSnapshotMaker, ReadsAgainOnlyWhatChangedAndMatchesAFreshSnapshot) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
  const auto folder = dir / "kelvra";
  std::filesystem::create_directories(folder);
  ScreenTimeUsageRowWriter writer([&] { return folder; });
  const auto today = *local_time::parseDayKey("2025-06-15");
  const auto store = [&](const std::string& app, int daysBack, int hour, double seconds) {
    auto recorded = session(app, 0, seconds);
    recorded.start = *local_time::addDays(today, -daysBack) + std::chrono::hours(hour);
    recorded.startText = local_time::localDateTime(recorded.start);
    recorded.sourceTimestamp = secondsFromTimePoint(recorded.start);
    ASSERT_TRUE(writer.insertUsageRow(recorded));
  };
  store("code", 5, 9, 600);
  store("firefox-esr", 3, 23, 5400);  // runs into the next day
  store("code", 0, 8, 300);

  SQLiteScreenTimeDataService::Dependencies dependencies;
  dependencies.categories = std::make_shared<CategoryMappingStoreSource>();
  DataServiceSnapshotSource source(
      std::make_shared<SQLiteScreenTimeDataService>(std::nullopt, std::move(dependencies)));
  SnapshotInputs inputs;
  inputs.now = today + std::chrono::hours(18);
  inputs.tracker.bundleID = "org.gnome.Nautilus";
  inputs.tracker.switchTime = inputs.now - std::chrono::minutes(2);
  inputs.tracker.elapsedSeconds = 120;
  inputs.tracker.isScreenActive = true;
  inputs.snapshotFile = folder / "screen-time-snapshot.json";
  inputs.canonicalDatabasePath = (folder / "screentime.db").string();
  const auto fresh = [&] { return encodeScreenTimeSnapshot(buildScreenTimeSnapshot(inputs, source)); };

  ScreenTimeSnapshotMaker maker;
  ASSERT_EQ(maker.write(inputs, source), ScreenTimeSnapshotMaker::Outcome::written);
  EXPECT_EQ(maker.lastReusedDays(), 0u);
  EXPECT_EQ(readFile(inputs.snapshotFile), fresh());

  // New usage today and on an older day (a session stored late); the running
  // session moved on.
  store("code", 5, 11, 60);
  store("slack", 0, 12, 30);
  inputs.now += std::chrono::minutes(5);
  inputs.tracker.bundleID = "code";
  inputs.tracker.switchTime = inputs.now - std::chrono::seconds(40);
  inputs.tracker.elapsedSeconds = 40;
  ASSERT_EQ(maker.write(inputs, source), ScreenTimeSnapshotMaker::Outcome::written);
  EXPECT_EQ(maker.lastReusedDays(), 2u);  // the day of the late evening and the one it ran into
  EXPECT_EQ(readFile(inputs.snapshotFile), fresh());

  // Nothing stored and nothing running: the file stays as it was, until it
  // is no longer the one written.
  inputs.tracker.isScreenActive = false;
  ASSERT_EQ(maker.write(inputs, source), ScreenTimeSnapshotMaker::Outcome::written);
  const auto document = readFile(inputs.snapshotFile);
  inputs.now += std::chrono::minutes(5);
  EXPECT_EQ(maker.write(inputs, source), ScreenTimeSnapshotMaker::Outcome::unchanged);
  EXPECT_EQ(readFile(inputs.snapshotFile), document);
  std::filesystem::remove(inputs.snapshotFile);
  EXPECT_EQ(maker.write(inputs, source), ScreenTimeSnapshotMaker::Outcome::written);
  EXPECT_EQ(readFile(inputs.snapshotFile), fresh());
}

TEST(AutomaticSessionCategorizer, KeepsTheUsersChoice) {
  TempDir dir;
  ScopedEnv mappings("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "mappings.db").c_str());
  platform::FakeAppRegistry apps({{"code", "Editor", "", {"Development"}, "", ""},
                                  {"org.gnome.Nautilus", "Files", "", {"Utility"}, "", ""}});
  CategoryMappingStore::setCategory("org.gnome.Nautilus", "Work");
  AutomaticSessionCategorizer categorizer(apps);
  categorizer.categorizeIfUnmapped("code");
  categorizer.categorizeIfUnmapped("org.gnome.Nautilus");
  categorizer.categorizeIfUnmapped("XTerm");
  EXPECT_EQ(CategoryMappingStore::category("code"), "Developer Tools");
  EXPECT_EQ(CategoryMappingStore::category("org.gnome.Nautilus"), "Work");
  EXPECT_EQ(CategoryMappingStore::category("XTerm"), std::nullopt);
}

}  // namespace
}  // namespace kelvra
