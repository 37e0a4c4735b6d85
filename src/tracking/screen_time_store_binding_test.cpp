#include "tracking/screen_time_store_binding.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "categories/category_mapping_store.h"
#include "platform/app_registry/app_registry.h"
#include "sql/database.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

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
