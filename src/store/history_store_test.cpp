#include "store/history_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "base/log.h"
#include "base/preferences.h"
#include "sql/database.h"
#include "store/device_info.h"
#include "store/internal/daily_rollups.h"
#include "store/screen_time_data_error.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::TempDir;

struct RollupKey {
  std::string day;
  int hour;
  std::string app;
  std::string stream;
  std::string scope;
  auto operator<=>(const RollupKey&) const = default;
};
struct RollupValue {
  double seconds;
  int sessions;
};
using Rollups = std::map<RollupKey, RollupValue>;

Rollups readRollups(sql::Database& db) {
  Rollups rollups;
  auto statement = db.prepare(
      "SELECT day, hour, app_name, stream_type, rollup_scope, total_seconds, session_count "
      "FROM usage_hourly_app_rollups ORDER BY day, hour, app_name, stream_type, rollup_scope");
  while (statement.step()) {
    rollups[{statement.columnText(0), statement.columnInt(1), statement.columnText(2), statement.columnText(3),
             statement.columnText(4)}] = {statement.columnDouble(5), statement.columnInt(6)};
  }
  return rollups;
}

void expectSameRollups(const Rollups& actual, const Rollups& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [key, value] : expected) {
    auto it = actual.find(key);
    ASSERT_NE(it, actual.end()) << key.day << " " << key.hour << " " << key.app << " " << key.scope;
    EXPECT_NEAR(it->second.seconds, value.seconds, 0.001) << key.day << " " << key.hour << " " << key.scope;
    EXPECT_EQ(it->second.sessions, value.sessions) << key.day << " " << key.hour << " " << key.scope;
  }
}

class ScreenTimeSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "screentime.db";
    HistoryStore::ensureScreenTimeSchema(path);
    db.emplace(sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite}));
  }

  void insert(const std::string& app, const std::string& start, double duration,
              const std::string& metadata = "direct_observation", std::optional<double> sourceTimestamp = {},
              const std::string& stream = "app_usage") {
    auto statement = db->prepare(
        "INSERT OR IGNORE INTO usage (app_name, duration_seconds, start_time, stream_type, source_timestamp, "
        "metadata_hash) VALUES (?, ?, ?, ?, ?, ?)");
    statement.bind(1, app).bind(2, duration).bind(3, start).bind(4, stream).bind(5, sourceTimestamp).bind(6, metadata);
    statement.run();
  }

  TempDir dir;
  std::filesystem::path path;
  std::optional<sql::Database> db;
};

TEST_F(ScreenTimeSchemaTest, HourSplitOfSessions) {
  struct Case {
    const char* name;
    const char* start;
    double duration;
    Rollups expected;
  };
  const std::vector<Case> cases = {
      {"crosses one hour", "2024-01-31T10:40:00", 1800,
       {{{"2024-01-31", 10, "a", "app_usage", "all"}, {1200, 1}},
        {{"2024-01-31", 10, "a", "app_usage", "direct"}, {1200, 1}},
        {{"2024-01-31", 11, "a", "app_usage", "all"}, {600, 0}},
        {{"2024-01-31", 11, "a", "app_usage", "direct"}, {600, 0}}}},
      {"exactly one hour on the hour", "2024-01-31T10:00:00", 3600,
       {{{"2024-01-31", 10, "a", "app_usage", "all"}, {3600, 1}},
        {{"2024-01-31", 10, "a", "app_usage", "direct"}, {3600, 1}}}},
      {"across midnight", "2024-01-31T23:30:00", 7200,
       {{{"2024-01-31", 23, "a", "app_usage", "all"}, {1800, 1}},
        {{"2024-01-31", 23, "a", "app_usage", "direct"}, {1800, 1}},
        {{"2024-02-01", 0, "a", "app_usage", "all"}, {3600, 0}},
        {{"2024-02-01", 0, "a", "app_usage", "direct"}, {3600, 0}},
        {{"2024-02-01", 1, "a", "app_usage", "all"}, {1800, 0}},
        {{"2024-02-01", 1, "a", "app_usage", "direct"}, {1800, 0}}}},
      {"zero duration", "2024-01-31T10:00:00", 0, {}},
      {"negative duration", "2024-01-31T10:00:00", -60, {}},
      {"unparsable start", "yesterday morning", 600, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db->execute("DELETE FROM usage; DELETE FROM usage_hourly_app_rollups;");
    insert("a", c.start, c.duration);
    expectSameRollups(readRollups(*db), c.expected);
  }
}

TEST_F(ScreenTimeSchemaTest, ImportedRowsOnlyReachTheAllScope) {
  insert("a", "2024-01-31T10:00:00", 600, "knowledgeC");
  expectSameRollups(readRollups(*db), {{{"2024-01-31", 10, "a", "app_usage", "all"}, {600, 1}}});
}

TEST_F(ScreenTimeSchemaTest, DuplicateInsertIsIgnoredAndCountedOnce) {
  insert("a", "2024-01-31T10:00:00", 600, "direct_observation", 1706695200);
  insert("a", "2024-01-31T10:00:00", 600, "direct_observation", 1706695200);
  auto count = db->prepare("SELECT COUNT(*) FROM usage");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.columnInt(0), 1);
  expectSameRollups(readRollups(*db), {{{"2024-01-31", 10, "a", "app_usage", "all"}, {600, 1}},
                                       {{"2024-01-31", 10, "a", "app_usage", "direct"}, {600, 1}}});
}

TEST_F(ScreenTimeSchemaTest, DeleteRemovesPortionsAndSweepsEmptyRows) {
  insert("a", "2024-01-31T10:40:00", 1800);
  insert("b", "2024-01-31T10:00:00", 60);
  // A stray near-zero row left by some earlier arithmetic is swept too.
  db->execute("INSERT INTO usage_hourly_app_rollups VALUES ('2020-01-01', 1, 'z', 'app_usage', 'all', 0.00005, 0)");
  db->execute("DELETE FROM usage WHERE app_name = 'a'");
  expectSameRollups(readRollups(*db), {{{"2024-01-31", 10, "b", "app_usage", "all"}, {60, 1}},
                                       {{"2024-01-31", 10, "b", "app_usage", "direct"}, {60, 1}}});
}

TEST_F(ScreenTimeSchemaTest, UpdateActsAsDeleteThenInsert) {
  insert("a", "2024-01-31T10:40:00", 1800);
  db->execute("UPDATE usage SET start_time = '2024-01-31T12:00:00', duration_seconds = 900");
  expectSameRollups(readRollups(*db), {{{"2024-01-31", 12, "a", "app_usage", "all"}, {900, 1}},
                                       {{"2024-01-31", 12, "a", "app_usage", "direct"}, {900, 1}}});

  db->execute("UPDATE usage SET metadata_hash = 'imported'");
  expectSameRollups(readRollups(*db), {{{"2024-01-31", 12, "a", "app_usage", "all"}, {900, 1}}});

  db->execute("UPDATE usage SET metadata_hash = 'direct_observation', stream_type = 'media_usage'");
  expectSameRollups(readRollups(*db), {{{"2024-01-31", 12, "a", "media_usage", "all"}, {900, 1}},
                                       {{"2024-01-31", 12, "a", "media_usage", "direct"}, {900, 1}}});
}

TEST_F(ScreenTimeSchemaTest, RebuildAfterMarkerRemovalGivesIdenticalRollups) {
  insert("a", "2024-01-31T10:40:00", 1800);
  insert("a", "2024-01-31T10:50:00", 7200, "imported");
  insert("b", "2024-01-31T23:30:00", 7200);
  insert("c", "2024-02-01T00:10:00", 59.5, "direct_observation", {}, "web_usage");
  insert("d", "not a time", 100);
  db->execute("DELETE FROM usage WHERE app_name = 'b' AND 0");  // no-op delete keeps triggers honest
  const auto before = readRollups(*db);
  ASSERT_FALSE(before.empty());

  db->execute("DELETE FROM usage_rollup_meta; DELETE FROM usage_hourly_app_rollups;");
  HistoryStore::ensureScreenTimeSchema(path);
  expectSameRollups(readRollups(*db), before);
  EXPECT_TRUE(HistoryStore::metaKeyExists(*db, "usage_rollup_meta", HistoryStore::kHourlyRollupMarker));
}

std::string schemaDump(sql::Database& db) {
  std::string dump;
  auto statement = db.prepare("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
  while (statement.step()) dump += statement.columnText(0) + " " + statement.columnText(1) + "\n" + statement.columnText(2) + "\n";
  return dump;
}

TEST_F(ScreenTimeSchemaTest, ApplyingTheSchemaAgainChangesNothing) {
  insert("a", "2024-01-31T10:40:00", 1800);
  const auto schemaBefore = schemaDump(*db);
  const auto rollupsBefore = readRollups(*db);
  HistoryStore::ensureScreenTimeSchema(path);
  HistoryStore::ensureScreenTimeSchema(path);
  EXPECT_EQ(schemaDump(*db), schemaBefore);
  expectSameRollups(readRollups(*db), rollupsBefore);
  for (const char* index : {"idx_usage_dedup_v2", "idx_usage_start_time", "idx_usage_metadata_start_app",
                            "idx_usage_hourly_app_rollups_scope_day"}) {
    EXPECT_THAT(schemaBefore, ::testing::HasSubstr(index));
  }
}

TEST_F(ScreenTimeSchemaTest, OutdatedTriggerIsReplaced) {
  db->execute(
      "DROP TRIGGER trg_usage_hourly_rollup_insert;"
      "CREATE TRIGGER trg_usage_hourly_rollup_insert AFTER INSERT ON usage BEGIN SELECT 1; END;");
  HistoryStore::ensureScreenTimeSchema(path);
  insert("a", "2024-01-31T10:00:00", 60);
  EXPECT_EQ(readRollups(*db).size(), 2u);
}

// ---- day-level roll-ups ------------------------------------------------------

// Every row of the four day-level tables, as text, seconds and counts apart.
struct DayLevelRow {
  std::vector<double> seconds;
  std::vector<std::int64_t> counts;
};
using DayLevel = std::map<std::string, DayLevelRow>;

DayLevel readDayLevel(sql::Database& db) {
  DayLevel rows;
  // Each table with the number of integer columns in its key (hour, direct).
  const std::pair<const char*, std::size_t> tables[] = {{"usage_daily_app_rollups", 0},
                                                        {"usage_day_hour_rollups", 1},
                                                        {"usage_session_day_rollups", 1},
                                                        {"usage_session_hour_rollups", 2}};
  for (const auto& [table, integerKeys] : tables) {
    auto statement = db.prepare(std::string("SELECT * FROM ") + table);
    while (statement.step()) {
      std::string key = table;
      DayLevelRow row;
      for (int i = 0; i < statement.columnCount(); ++i) {
        switch (statement.columnType(i)) {
          case SQLITE_TEXT:
            key += "|" + statement.columnText(i);
            break;
          case SQLITE_FLOAT:
            row.seconds.push_back(statement.columnDouble(i));
            break;
          default:
            row.counts.push_back(statement.columnInt64(i));
            break;
        }
      }
      for (std::size_t i = 0; i < integerKeys; ++i) key += "|" + std::to_string(row.counts[i]);
      rows[key] = row;
    }
  }
  return rows;
}

void expectSameDayLevel(const DayLevel& actual, const DayLevel& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [key, row] : expected) {
    const auto it = actual.find(key);
    ASSERT_NE(it, actual.end()) << key;
    EXPECT_EQ(it->second.counts, row.counts) << key;
    ASSERT_EQ(it->second.seconds.size(), row.seconds.size()) << key;
    for (std::size_t i = 0; i < row.seconds.size(); ++i)
      EXPECT_NEAR(it->second.seconds[i], row.seconds[i], 0.001) << key;
  }
}

// What the triggers keep as sessions are added is what a rebuild from
// `usage` makes.
TEST_F(ScreenTimeSchemaTest, DayLevelRollupsFollowAddedSessionsAsARebuildWould) {
  insert("a", "2024-01-31T10:40:00", 1800);
  insert("a", "2024-01-31T10:50:00", 7200.5, "imported");
  insert("a", "2024-01-31T10:55:00", 7300.25);
  insert("b", "2024-01-31T23:30:00", 7200, "direct_observation", 1706743800);
  insert("b", "2024-01-31T23:30:00", 7200, "direct_observation", 1706743800);  // ignored duplicate
  insert("c", "2024-02-01T00:10:00", 59.5, "direct_observation", {}, "web_usage");
  insert("c", "2024-02-01T00:20:00", 0);
  insert("c", "2024-02-01T00:30:00", -5);
  insert("d", "2024-02-01T09:00:00", 1500, "imported", {}, "media_usage");
  insert("d", "not a time", 100);
  insert("d", "2024-02-01 09:30:00", 100);  // left out of the session roll-ups
  insert("d", "2024-02-01T24:00:00", 100);  // so is SQLite's 24:00
  const auto kept = readDayLevel(*db);
  EXPECT_EQ(kept.count("usage_session_day_rollups|2024-02-01|app_usage|d|1"), 0u);
  EXPECT_EQ(kept.count("usage_session_day_rollups|2024-02-01|media_usage|d|0"), 1u);

  db->execute("DELETE FROM usage_rollup_meta WHERE key = 'daily_rollups_v1'");
  HistoryStore::ensureScreenTimeSchema(path);
  expectSameDayLevel(readDayLevel(*db), kept);

  // Sessions of length 0 and below count as sessions here, not in the hourly roll-up.
  const auto sessionsOf = [&](const char* sql) {
    auto statement = db->prepare(sql);
    return statement.step() ? statement.columnInt(0) : -1;
  };
  EXPECT_EQ(
      sessionsOf("SELECT SUM(session_count) FROM usage_session_day_rollups WHERE app_name = 'c'"),
      3);
  EXPECT_EQ(
      sessionsOf("SELECT SUM(session_count) FROM usage_daily_app_rollups WHERE app_name = 'c' AND "
                 "rollup_scope = 'all'"),
      1);
}

// Sessions are only ever added; a deleted or changed one leaves the
// day-level roll-ups to the next schema application.
TEST_F(ScreenTimeSchemaTest, DeletedOrChangedSessionsMarkTheDayLevelRollupsStale) {
  insert("a", "2024-01-31T10:40:00", 1800);
  insert("a", "2024-01-31T10:55:00", 7300.25);
  const auto marked = [&] {
    return HistoryStore::metaKeyExists(*db, "usage_rollup_meta", HistoryStore::kDailyRollupMarker);
  };
  const auto longest = [&] {
    auto statement =
        db->prepare("SELECT longest_seconds FROM usage_session_day_rollups WHERE direct = 1");
    return statement.step() ? statement.columnDouble(0) : -1.0;
  };

  EXPECT_TRUE(marked());
  db->execute("DELETE FROM usage WHERE duration_seconds = 7300.25");
  EXPECT_FALSE(marked());
  HistoryStore::ensureScreenTimeSchema(path);
  EXPECT_TRUE(marked());
  EXPECT_EQ(longest(), 1800);

  db->execute("UPDATE usage SET duration_seconds = 900");
  EXPECT_FALSE(marked());
  HistoryStore::ensureScreenTimeSchema(path);
  EXPECT_EQ(longest(), 900);
}

// Commits in the write-ahead log since it was last reset: frames carrying
// the database size (only commit frames do) under the log's current salt.
int walCommits(const std::filesystem::path& path) {
  const std::string wal = testing::readFile(path.string() + "-wal");
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 3]));
  };
  if (wal.size() < 32) return 0;
  const std::size_t frame = 24 + u32(8);
  int commits = 0;
  for (std::size_t at = 32; at + frame <= wal.size(); at += frame) {
    if (u32(at + 8) != u32(16) || u32(at + 12) != u32(20)) break;
    if (u32(at + 4) != 0) ++commits;
  }
  return commits;
}

// A screentime.db from before the day-level roll-ups.
void removeDayLevelRollups(sql::Database& db) {
  db.execute(internal::dailyRollupRemoval());
}

TEST_F(ScreenTimeSchemaTest, AnOlderDatabaseGetsTheDayLevelRollupsInOneTransactionOnce) {
  insert("a", "2024-01-31T10:40:00", 1800);
  insert("b", "2024-01-31T23:30:00", 7200, "imported");
  const auto expected = readDayLevel(*db);
  removeDayLevelRollups(*db);
  db->execute(
      "PRAGMA wal_checkpoint(TRUNCATE)");  // this connection keeps the log from being removed

  HistoryStore::ensureScreenTimeSchema(path);
  EXPECT_EQ(walCommits(path), 1);
  expectSameDayLevel(readDayLevel(*db), expected);
  EXPECT_TRUE(
      HistoryStore::metaKeyExists(*db, "usage_rollup_meta", HistoryStore::kDailyRollupMarker));

  // Up to date: not even a write lock. Another writer holds it meanwhile.
  db->execute("BEGIN IMMEDIATE");
  EXPECT_NO_THROW(HistoryStore::ensureScreenTimeSchema(path));
  db->execute("ROLLBACK");
  EXPECT_EQ(walCommits(path), 1);
}

TEST_F(ScreenTimeSchemaTest, AFailedDayLevelMigrationLeavesTheOlderSchemaWhole) {
  insert("a", "2024-01-31T10:40:00", 1800);
  removeDayLevelRollups(*db);
  const auto before = schemaDump(*db);
  db->execute("CREATE TABLE usage_session_day_rollups (unrelated TEXT)");
  EXPECT_THROW(HistoryStore::ensureScreenTimeSchema(path), ScreenTimeDataError);

  db->execute("DROP TABLE usage_session_day_rollups");
  EXPECT_EQ(schemaDump(*db), before);
  EXPECT_FALSE(
      HistoryStore::metaKeyExists(*db, "usage_rollup_meta", HistoryStore::kDailyRollupMarker));
  insert("b", "2024-01-31T12:00:00", 60);  // the hourly triggers still work
  EXPECT_EQ(readRollups(*db).size(), 6u);

  HistoryStore::ensureScreenTimeSchema(path);  // and the next application succeeds
  EXPECT_TRUE(
      HistoryStore::metaKeyExists(*db, "usage_rollup_meta", HistoryStore::kDailyRollupMarker));
}

TEST(ScreenTimeSchema, MigratesAnOlderLayoutAndDeduplicatesOnce) {
  TempDir dir;
  const auto path = dir / "screentime.db";
  {
    auto legacy = sql::Database::open(path, {.mode = sql::OpenMode::ReadWriteCreate});
    legacy.execute(testing::readFile(std::filesystem::path(KELVRA_STORE_FIXTURES) / "legacy_screentime.sql"));
  }
  std::vector<std::string> logs;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { logs.push_back(line); });
  HistoryStore::ensureScreenTimeSchema(path);
  HistoryStore::ensureScreenTimeSchema(path);
  setLogSinkForTesting({});

  auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
  for (const char* column : {"device_id", "metadata_hash", "url", "title"}) EXPECT_TRUE(db.columnExists("usage", column));
  auto old = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_usage_dedup'");
  ASSERT_TRUE(old.step());
  EXPECT_EQ(old.columnInt(0), 0);

  // Rows 3 (same app, timestamp and stream as 1) and 6 (as 2) are gone; the
  // lowest id of each key stays.
  std::vector<int> ids;
  auto rows = db.prepare("SELECT id FROM usage ORDER BY id");
  while (rows.step()) ids.push_back(rows.columnInt(0));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                          [](const std::string& line) { return line.find("duplicate usage rows") != std::string::npos; }),
            1);
  // The rows as they were stay in one copy beside the database.
  const auto copy = dir / "screentime.db.before-usage-dedup-v2";
  EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto kept = sql::Database::open(copy);
  auto count = kept.prepare("SELECT COUNT(*) FROM usage");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.columnInt(0), 6);
  EXPECT_FALSE(std::filesystem::exists(dir / "screentime.db.before-usage-dedup-v2-2"));

  expectSameRollups(readRollups(db), {{{"2024-03-10", 10, "org.gnome.Nautilus", "app_usage", "all"}, {1200, 1}},
                                      {{"2024-03-10", 11, "org.gnome.Nautilus", "app_usage", "all"}, {600, 0}},
                                      {{"2024-03-10", 11, "firefox-esr", "app_usage", "all"}, {600, 1}},
                                      {{"2024-03-10", 12, "example.org", "web_usage", "all"}, {600, 2}}});
}

// Where colliding rows differ, the one this device tracked itself stays,
// then any directly observed one, then the lowest id; a database without
// collisions gets no copy.
TEST(ScreenTimeSchema, DeduplicationKeepsThisDevicesOwnTracking) {
  TempDir dir;
  const auto path = dir / "screentime.db";
  const std::string self = DeviceInfo::current().id;
  {
    auto legacy = sql::Database::open(path, {.mode = sql::OpenMode::ReadWriteCreate});
    legacy.execute(
        "CREATE TABLE usage (id INTEGER PRIMARY KEY AUTOINCREMENT, app_name TEXT NOT NULL, duration_seconds REAL "
        "NOT NULL, start_time TEXT NOT NULL, stream_type TEXT NOT NULL DEFAULT 'app_usage', source_timestamp REAL, "
        "device_id TEXT, metadata_hash TEXT)");
    auto insert = legacy.prepare(
        "INSERT INTO usage (id, app_name, duration_seconds, start_time, source_timestamp, device_id, metadata_hash) "
        "VALUES (?, ?, ?, '2024-03-10T10:00:00', ?, ?, ?)");
    const struct {
      int id;
      const char* app;
      double seconds;
      double timestamp;
      std::optional<std::string> device;
      std::optional<std::string> metadata;
    } rows[] = {
        {1, "editor", 1200, 100, "other-device", "knowledgec-import"},
        {2, "editor", 1800, 100, "other-device", "direct_observation"},
        {3, "editor", 1700, 100, self, "direct_observation"},  // this device's own: stays
        {4, "mail", 60, 200, std::nullopt, "knowledgec-import"},
        {5, "mail", 90, 200, "other-device", "direct_observation"},  // directly observed: stays
        {6, "shell", 30, 300, std::nullopt, std::nullopt},  // lowest id: stays
        {7, "shell", 45, 300, std::nullopt, std::nullopt},
        {8, "alone", 10, 400, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
      insert.bind(1, row.id).bind(2, row.app).bind(3, row.seconds).bind(4, row.timestamp);
      insert.bind(5, row.device).bind(6, row.metadata).run();
      insert.reset();
    }
  }
  HistoryStore::ensureScreenTimeSchema(path);

  auto db = sql::Database::open(path);
  std::vector<int> ids;
  auto rows = db.prepare("SELECT id FROM usage ORDER BY id");
  while (rows.step()) ids.push_back(rows.columnInt(0));
  EXPECT_EQ(ids, (std::vector<int>{3, 5, 6, 8}));
  EXPECT_TRUE(std::filesystem::exists(dir / "screentime.db.before-usage-dedup-v2"));

  TempDir clean;
  HistoryStore::ensureScreenTimeSchema(clean / "screentime.db");
  for (const auto& entry : std::filesystem::directory_iterator(clean.path()))
    EXPECT_EQ(entry.path().string().find(".before-"), std::string::npos) << entry.path();
}

TEST(ScreenTimeSchema, CreatedFilesArePrivate) {
  TempDir dir;
  const auto path = dir / "screentime.db";
  HistoryStore::ensureScreenTimeSchema(path);
  auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
  db.execute("INSERT INTO usage (app_name, duration_seconds, start_time) VALUES ('a', 1, '2024-01-01T00:00:00')");
  EXPECT_EQ(testing::permissionsOf(path), 0600u);
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path companion = path.string() + suffix;
    ASSERT_TRUE(std::filesystem::exists(companion)) << suffix;
    EXPECT_EQ(testing::permissionsOf(companion), 0600u) << suffix;
  }
  EXPECT_EQ(testing::permissionsOf(HistoryStore::applicationSupportDirectory()), 0700u);
}

TEST(ScreenTimeSchema, UnopenablePathFails) {
  TempDir dir;
  try {
    HistoryStore::ensureScreenTimeSchema(dir / "missing-folder" / "screentime.db");
    FAIL() << "expected an error";
  } catch (const ScreenTimeDataError& error) {
    EXPECT_EQ(error.kind(), ScreenTimeDataError::Kind::sqlite);
    EXPECT_EQ(error.message(), "Failed to open database");
  }
}

// ---- web history ----------------------------------------------------------

class WebHistorySchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HistoryStore::ensureWebHistorySchema(dir / "web-history.db");
    db.emplace(sql::Database::open(dir / "web-history.db", {.mode = sql::OpenMode::ReadWrite}));
  }
  void visit(const std::string& url, const std::string& domain, double time, std::optional<double> duration) {
    auto statement = db->prepare(
        "INSERT INTO web_history_visits (browser, url, domain, visit_time, duration_seconds, first_seen_at, "
        "last_seen_at) VALUES ('firefox', ?, ?, ?, ?, 0, 0)");
    statement.bind(1, url).bind(2, domain).bind(3, time).bind(4, duration);
    statement.run();
  }
  std::string dump(const char* sql) {
    std::string out;
    auto statement = db->prepare(sql);
    while (statement.step()) {
      for (int i = 0; i < statement.columnCount(); ++i) out += statement.columnText(i) + (i + 1 < statement.columnCount() ? "|" : "\n");
    }
    return out;
  }
  TempDir dir;
  std::optional<sql::Database> db;
};

TEST_F(WebHistorySchemaTest, TriggersKeepCountsAndDomains) {
  EXPECT_TRUE(HistoryStore::metaKeyExists(*db, "web_history_rollup_meta", "backfilled_v1"));
  visit("https://a.example/1", "a.example", 1706695200, 30);  // 2024-01-31 10:00 UTC
  visit("https://a.example/2", "a.example", 1706698800, std::nullopt);
  visit("file:///x", "", 1706698900, 10);
  EXPECT_EQ(dump("SELECT day, browser, visit_count FROM web_history_daily_counts ORDER BY day"), "2024-01-31|firefox|3\n");
  EXPECT_EQ(dump("SELECT day, hour, visit_count FROM web_history_hourly_counts ORDER BY hour"),
            "2024-01-31|10|1\n2024-01-31|11|2\n");
  EXPECT_EQ(dump("SELECT domain, visit_count, total_duration_seconds, last_visit_time FROM web_history_domain_rollups ORDER BY domain"),
            "a.example|2|30.0|1706698800.0\n");

  db->execute("UPDATE web_history_visits SET visit_time = visit_time + 86400 WHERE url = 'https://a.example/1'");
  EXPECT_EQ(dump("SELECT day, visit_count FROM web_history_daily_counts ORDER BY day"), "2024-01-31|2\n2024-02-01|1\n");

  db->execute("DELETE FROM web_history_visits WHERE url = 'https://a.example/1'");
  EXPECT_EQ(dump("SELECT day, visit_count FROM web_history_daily_counts ORDER BY day"), "2024-01-31|2\n");
  EXPECT_EQ(dump("SELECT domain, visit_count, total_duration_seconds FROM web_history_domain_rollups ORDER BY day"),
            "a.example|1|0.0\n");
}

// ---- moves out of screentime.db ---------------------------------------------

class LegacyMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto legacy = sql::Database::open(dir / "screentime.db", {.mode = sql::OpenMode::ReadWriteCreate});
    legacy.execute(testing::readFile(std::filesystem::path(KELVRA_STORE_FIXTURES) / "legacy_screentime.sql"));
    setLogSinkForTesting([this](LogLevel, const std::string& line) { logs.push_back(line); });
  }
  void TearDown() override { setLogSinkForTesting({}); }
  int count(const std::filesystem::path& file, const std::string& sql) {
    auto db = sql::Database::open(file, {.mode = sql::OpenMode::ReadOnly});
    auto statement = db.prepare(sql);
    return statement.step() ? statement.columnInt(0) : -1;
  }
  TempDir dir;
  InMemoryPreferencesStore preferences;
  std::vector<std::string> logs;
};

TEST_F(LegacyMoveTest, WebHistoryIsCopiedOnceAndTheLegacyTableKept) {
  const auto web = dir / "web-history.db";
  HistoryStore::ensureWebHistorySchema(web);
  HistoryStore::migrateWebHistoryTables(web, dir.path(), &preferences);
  EXPECT_EQ(preferences.boolValue(HistoryStore::kWebHistoryMigratedFlag), true);
  EXPECT_EQ(count(web, "SELECT COUNT(*) FROM web_history_visits"), 3);
  EXPECT_EQ(count(web, "SELECT SUM(visit_count) FROM web_history_daily_counts"), 3);
  EXPECT_EQ(count(web, "SELECT COUNT(*) FROM web_history_domain_rollups"), 1);

  preferences.remove(HistoryStore::kWebHistoryMigratedFlag);
  HistoryStore::migrateWebHistoryTables(web, dir.path(), &preferences);
  EXPECT_EQ(count(web, "SELECT COUNT(*) FROM web_history_visits"), 3);
  EXPECT_EQ(count(dir / "screentime.db", "SELECT COUNT(*) FROM web_history_visits"), 3);
}

TEST_F(LegacyMoveTest, InputTablesMoveAndLegacyTablesAreDropped) {
  const auto input = dir / "input-tracking.db";
  HistoryStore::ensureInputTrackingSchema(input);
  HistoryStore::migrateInputTrackingTables(input, dir.path(), &preferences);
  EXPECT_EQ(preferences.boolValue(HistoryStore::kInputTrackingMigratedFlag), true);
  EXPECT_EQ(count(input, "SELECT COUNT(*) FROM keystroke_events"), 2);
  EXPECT_EQ(count(input, "SELECT count FROM typed_words"), 3);
  EXPECT_EQ(count(dir / "screentime.db", "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('keystroke_events', "
                                         "'mouse_events', 'typed_words', 'cursor_heatmap_bins', "
                                         "'input_tracking_meta', 'input_consent_log')"),
            0);
  EXPECT_TRUE(logs.empty());
}

TEST_F(LegacyMoveTest, InputTablesAreKeptWhenARowCouldNotBeCopied) {
  const auto input = dir / "input-tracking.db";
  HistoryStore::ensureInputTrackingSchema(input);
  {
    // The new tracker already wrote an event under id 1.
    auto db = sql::Database::open(input, {.mode = sql::OpenMode::ReadWrite});
    db.execute("INSERT INTO keystroke_events (id, ts, key_code) VALUES (1, 1800000000, 12)");
  }
  HistoryStore::migrateInputTrackingTables(input, dir.path(), &preferences);
  EXPECT_EQ(count(dir / "screentime.db", "SELECT COUNT(*) FROM keystroke_events"), 2);
  EXPECT_EQ(count(input, "SELECT COUNT(*) FROM keystroke_events"), 2);  // id 1 kept, id 2 copied
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(logs[0], ::testing::HasSubstr("kept the legacy tables"));
}

TEST_F(LegacyMoveTest, IncompleteLegacyInputTablesFailAndRetry) {
  {
    auto legacy = sql::Database::open(dir / "screentime.db", {.mode = sql::OpenMode::ReadWrite});
    legacy.execute("DROP TABLE input_consent_log");
  }
  const auto input = dir / "input-tracking.db";
  HistoryStore::ensureInputTrackingSchema(input);
  HistoryStore::migrateInputTrackingTables(input, dir.path(), &preferences);
  EXPECT_FALSE(preferences.boolValue(HistoryStore::kInputTrackingMigratedFlag).has_value());
  EXPECT_EQ(count(input, "SELECT COUNT(*) FROM keystroke_events"), 0);
  EXPECT_EQ(count(dir / "screentime.db", "SELECT COUNT(*) FROM keystroke_events"), 2);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(logs[0], ::testing::HasSubstr("[HistoryStore] input tracking migration failed: "));
}

// ---- later input schema steps --------------------------------------------

std::set<std::string> indexNames(const std::filesystem::path& file) {
  auto db = sql::Database::open(file, {.mode = sql::OpenMode::ReadOnly});
  auto statement = db.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
  std::set<std::string> names;
  while (statement.step()) names.insert(statement.columnText(0));
  return names;
}

std::string inputRows(const std::filesystem::path& file) {
  auto db = sql::Database::open(file, {.mode = sql::OpenMode::ReadOnly});
  std::string rows;
  for (const char* sql : {"SELECT ts, key_code, char FROM keystroke_events ORDER BY id",
                          "SELECT ts, kind, x, y FROM mouse_events ORDER BY id",
                          "SELECT word, count FROM typed_words ORDER BY word",
                          "SELECT hour_bucket, bin_x, bin_y, samples FROM cursor_heatmap_bins ORDER BY hour_bucket"}) {
    auto statement = db.prepare(sql);
    while (statement.step()) {
      for (int i = 0; i < statement.columnCount(); ++i) rows += statement.columnOptionalText(i).value_or("NULL") + "|";
      rows += "\n";
    }
  }
  return rows;
}

int userVersionOf(const std::filesystem::path& file) {
  auto db = sql::Database::open(file, {.mode = sql::OpenMode::ReadOnly});
  auto statement = db.prepare("PRAGMA user_version");
  return statement.step() ? statement.columnInt(0) : -1;
}

TEST(InputSchemaSteps, AnOlderFileIsMigratedInOneTransactionAndAFailedStepLeavesItWhole) {
  TempDir dir;
  std::vector<std::string> logs;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { logs.push_back(line); });
  // What a new file gets at once.
  HistoryStore::ensureInputTrackingSchema(dir / "new.db");
  const auto latestIndexes = indexNames(dir / "new.db");
  const int latestVersion = userVersionOf(dir / "new.db");

  const auto path = dir / "input-tracking.db";
  sql::Database::open(path, {.mode = sql::OpenMode::ReadWriteCreate})
      .execute(testing::readFile(std::filesystem::path(KELVRA_STORE_FIXTURES) / "input_tracking_v0.sql"));
  const auto olderIndexes = indexNames(path);
  const auto rows = inputRows(path);
  std::vector<std::string> added;
  std::set_difference(latestIndexes.begin(), latestIndexes.end(), olderIndexes.begin(), olderIndexes.end(),
                      std::back_inserter(added));
  ASSERT_GT(latestVersion, 0);
  ASSERT_FALSE(added.empty());

  // Another connection writing: the step waits for nobody and is left for later.
  {
    auto writer = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    sql::Transaction busy(writer);
    HistoryStore::ensureInputTrackingSchema(path);
  }
  EXPECT_EQ(userVersionOf(path), 0);
  EXPECT_TRUE(logs.empty());

  // A step that fails part-way (an object already holds the name of an index
  // it adds) leaves nothing of itself behind, and the file stays usable.
  sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite})
      .execute("CREATE TABLE \"" + added.back() + "\" (x)");
  EXPECT_NO_THROW(HistoryStore::ensureInputTrackingSchema(path));
  EXPECT_EQ(userVersionOf(path), 0);
  auto afterFailure = indexNames(path);
  EXPECT_EQ(afterFailure, olderIndexes);
  EXPECT_EQ(inputRows(path), rows);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(logs[0], ::testing::HasSubstr("input schema step"));

  // The next use, once the obstacle is gone, migrates.
  sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite}).execute("DROP TABLE \"" + added.back() + "\"");
  HistoryStore::ensureInputTrackingSchema(path);
  EXPECT_EQ(userVersionOf(path), latestVersion);
  EXPECT_EQ(indexNames(path), latestIndexes);
  EXPECT_EQ(inputRows(path), rows);
  setLogSinkForTesting({});
}

TEST(LegacyMove, NoLegacyDatabaseSetsBothFlags) {
  TempDir dir;
  InMemoryPreferencesStore preferences;
  HistoryStore::migrateWebHistoryTables(dir / "web-history.db", dir.path(), &preferences);
  HistoryStore::migrateInputTrackingTables(dir / "input-tracking.db", dir.path(), &preferences);
  EXPECT_EQ(preferences.boolValue(HistoryStore::kWebHistoryMigratedFlag), true);
  EXPECT_EQ(preferences.boolValue(HistoryStore::kInputTrackingMigratedFlag), true);
  EXPECT_FALSE(std::filesystem::exists(dir / "web-history.db"));
}

}  // namespace
}  // namespace kelvra
