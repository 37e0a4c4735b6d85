#include "telemetry/paddox_telemetry_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "base/clock.h"
#include "base/preferences.h"
#include "sql/database.h"
#include "store/screen_time_data_error.h"
#include "telemetry/paddox_telemetry_ingestor.h"
#include "tests/support/file_corruption.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::TempDir;
using std::chrono::system_clock;

system_clock::time_point at(const char* iso) {
  std::tm tm{};
  strptime(iso, "%Y-%m-%dT%H:%M:%S", &tm);
  return system_clock::from_time_t(timegm(&tm));
}

FilterSnapshot range(system_clock::time_point start, system_clock::time_point end) {
  FilterSnapshot filters;
  filters.startDate = start;
  filters.endDate = end;
  return filters;
}

PaddoxTelemetryEventRecord event(std::string id, std::string emittedAt = "2026-03-01T10:00:00Z") {
  PaddoxTelemetryEventRecord record;
  record.id = std::move(id);
  record.type = kPaddoxFocusIntervalType;
  record.emittedAt = std::move(emittedAt);
  record.payloadJSON = "{}";
  return record;
}

PaddoxFocusIntervalRecord interval(const std::string& id, std::string repo, std::string start, std::string end,
                                   double duration) {
  PaddoxFocusIntervalRecord focus;
  focus.id = id;
  focus.repoRoot = std::move(repo);
  focus.startedAt = std::move(start);
  focus.endedAt = std::move(end);
  focus.durationSeconds = duration;
  return focus;
}

PaddoxAgentTraceSummaryRecord trace(std::string id, std::string emittedAt, std::optional<std::int64_t> total,
                                    std::optional<std::int64_t> estimated) {
  PaddoxAgentTraceSummaryRecord summary;
  summary.id = std::move(id);
  summary.emittedAt = std::move(emittedAt);
  summary.repoRoot = "/src/alpha";
  summary.messageCount = 3;
  summary.toolCallCount = 2;
  summary.totalTokens = total;
  summary.estimatedTokens = estimated;
  summary.payloadJSON = "{}";
  return summary;
}

class PaddoxTelemetryStoreTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  PaddoxTelemetryStore m_store{m_dir / "data"};

  std::int64_t count(const char* sql) {
    auto db = sql::Database::open(m_store.databasePath());
    auto statement = db.prepare(sql);
    EXPECT_TRUE(statement.step());
    return statement.columnInt64(0);
  }
};

TEST_F(PaddoxTelemetryStoreTest, CreatesPrivateFolderDatabaseAndSchema) {
  const auto path = m_store.databaseURL();
  EXPECT_EQ(path, m_dir / "data" / "paddox-telemetry.db");
  EXPECT_EQ(testing::permissionsOf(m_dir / "data"), 0700u);
  EXPECT_EQ(testing::permissionsOf(path), 0600u);

  auto record = event("e1");
  record.focusInterval = interval("e1", "/r", "2026-03-01T09:00:00Z", "2026-03-01T10:00:00Z", 3600);
  m_store.importEvents({record});
  auto db = sql::Database::open(path);
  for (const char* table : {"paddox_events", "paddox_focus_intervals", "paddox_agent_trace_summaries"}) {
    EXPECT_TRUE(db.tableExists(table)) << table;
  }
  auto indexes = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_paddox_%'");
  ASSERT_TRUE(indexes.step());
  EXPECT_EQ(indexes.columnInt64(0), 8);
  auto mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.columnText(0), "wal");
  if (std::filesystem::exists(path.string() + "-wal")) {
    EXPECT_EQ(testing::permissionsOf(path.string() + "-wal"), 0600u);
  }
}

TEST_F(PaddoxTelemetryStoreTest, EmptyImportOpensNothing) {
  EXPECT_EQ(m_store.importEvents({}), PaddoxTelemetryInsertCounts{});
  EXPECT_FALSE(std::filesystem::exists(m_store.databasePath()));
}

TEST_F(PaddoxTelemetryStoreTest, ImportIsIdempotentAndFillsMissingChildRows) {
  auto withFocus = event("e1");
  withFocus.focusInterval = interval("e1", "/r", "2026-03-01T09:00:00Z", "2026-03-01T10:00:00Z", 3600);
  withFocus.traceSummary = trace("t1", "2026-03-01T10:00:00Z", 10, std::nullopt);

  // The event row alone first; its focus and trace rows come with a later import.
  EXPECT_EQ(m_store.importEvents({event("e1")}), (PaddoxTelemetryInsertCounts{1, 0, 0}));
  EXPECT_EQ(m_store.importEvents({withFocus, event("e2")}), (PaddoxTelemetryInsertCounts{1, 1, 1}));
  EXPECT_EQ(m_store.importEvents({withFocus, event("e2")}), (PaddoxTelemetryInsertCounts{0, 0, 0}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM paddox_events"), 2);
  EXPECT_EQ(m_store.totalEventCount(), 2);
}

TEST_F(PaddoxTelemetryStoreTest, EmptyOptionalTextIsStoredAsNull) {
  auto record = event("e1");
  record.repoRoot = "";
  record.agent = "coder";
  record.model = std::nullopt;
  m_store.importEvents({record});
  EXPECT_EQ(count("SELECT COUNT(*) FROM paddox_events WHERE repo_root IS NULL AND model IS NULL AND agent = 'coder'"),
            1);
}

TEST_F(PaddoxTelemetryStoreTest, FailedImportLeavesNothingBehind) {
  m_store.databaseURL();
  {
    auto db = sql::Database::open(m_store.databasePath(), {.mode = sql::OpenMode::ReadWrite});
    db.execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON paddox_focus_intervals WHEN NEW.id = 'e2' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  }
  auto bad = event("e2");
  bad.focusInterval = interval("e2", "/r", "a", "b", 1);
  try {
    m_store.importEvents({event("e1"), bad});
    FAIL() << "the import should fail";
  } catch (const ScreenTimeDataError& error) {
    EXPECT_EQ(error.path(), "paddox_focus_intervals");
    EXPECT_EQ(std::string(error.what()), "SQLite error for paddox_focus_intervals: " + error.message());
    EXPECT_EQ(error.message(), "refused by test");
  }
  EXPECT_EQ(m_store.totalEventCount(), 0);
  // The connection closed cleanly: a later import works.
  EXPECT_EQ(m_store.importEvents({event("e1")}).events, 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM paddox_focus_intervals"), 0);
}

TEST_F(PaddoxTelemetryStoreTest, ReadersProceedWhileAnImportHoldsTheWriteLock) {
  m_store.importEvents({event("e1")});
  auto writer = sql::Database::open(m_store.databasePath(), {.mode = sql::OpenMode::ReadWrite, .busyTimeoutMs = 0});
  writer.execute("BEGIN IMMEDIATE");
  writer.execute(
      "INSERT INTO paddox_events (id, type, emitted_at, payload_json) VALUES ('pending', 't', 'x', '{}')");
  // Neither the schema step nor the read waits for the writer.
  EXPECT_EQ(m_store.dashboardData(std::nullopt).totalEvents, 1);
  EXPECT_EQ(m_store.totalEventCount(), 1);
  writer.execute("COMMIT");
  EXPECT_EQ(m_store.totalEventCount(), 2);
}

TEST_F(PaddoxTelemetryStoreTest, ExceptionFromBatchSourceRollsBack) {
  int calls = 0;
  EXPECT_THROW(m_store.importEventBatches([&](std::vector<PaddoxTelemetryEventRecord>& batch) {
    if (++calls == 2) throw std::runtime_error("read failed");
    batch = {event("e1")};
    return true;
  }),
               std::runtime_error);
  EXPECT_EQ(m_store.totalEventCount(), 0);
}

TEST_F(PaddoxTelemetryStoreTest, CorruptDatabaseIsReportedWithItsPath) {
  m_store.databaseURL();
  testing::corruptSqliteHeader(m_store.databasePath());
  try {
    m_store.totalEventCount();
    FAIL() << "a corrupt database should fail";
  } catch (const ScreenTimeDataError& error) {
    EXPECT_EQ(error.path(), m_store.databasePath().string());
    EXPECT_EQ(std::string(error.what()).rfind("SQLite error for " + m_store.databasePath().string() + ": ", 0), 0u);
  }
}

TEST_F(PaddoxTelemetryStoreTest, DashboardRangeFormatsUtcMillisecondsAndWidensEmptyRanges) {
  EXPECT_FALSE(PaddoxTelemetryStore::dashboardRange(std::nullopt));
  const auto start = at("2026-03-01T09:30:00") + std::chrono::milliseconds(250);
  auto texts = PaddoxTelemetryStore::dashboardRange(range(start, start + std::chrono::hours(1)));
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->first, "2026-03-01T09:30:00.250Z");
  EXPECT_EQ(texts->second, "2026-03-01T10:30:00.250Z");
  texts = PaddoxTelemetryStore::dashboardRange(range(start, start - std::chrono::hours(1)));
  EXPECT_EQ(texts->second, "2026-03-01T09:30:00.251Z");
}

// The fixture is imported through the ingestor, as in the application.
class PaddoxTelemetryDashboardTest : public PaddoxTelemetryStoreTest {
 protected:
  void SetUp() override {
    const auto events = m_dir / "events.ndjson";
    std::filesystem::copy_file(KELVRA_TELEMETRY_FIXTURES "/dashboard.ndjson", events);
    PaddoxTelemetryIngestor ingestor(events, m_store, std::make_shared<InMemoryPreferencesStore>(), m_clock);
    const auto result = ingestor.importNewEvents();
    ASSERT_EQ(result.linesRead, 11);
    ASSERT_EQ(result.skippedLines, 3);
    ASSERT_EQ(result.insertedEvents, 8);
    ASSERT_EQ(result.insertedFocusIntervals, 7);
  }

  ManualClock m_clock{at("2026-03-03T12:00:00")};
};

void expectRepos(const std::vector<PaddoxRepoFocusSummary>& actual,
                 const std::vector<PaddoxRepoFocusSummary>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].repoRoot, expected[i].repoRoot) << i;
    EXPECT_NEAR(actual[i].totalSeconds, expected[i].totalSeconds, 0.01) << i;
    EXPECT_EQ(actual[i].intervalCount, expected[i].intervalCount) << i;
  }
}

void expectDays(const std::vector<PaddoxDailyFocusSummary>& actual,
                const std::vector<PaddoxDailyFocusSummary>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].day, expected[i].day) << i;
    EXPECT_NEAR(actual[i].totalSeconds, expected[i].totalSeconds, 0.01) << i;
  }
}

TEST_F(PaddoxTelemetryDashboardTest, RangeClipsIntervalsAndExcludesEdgeTouches) {
  const auto data =
      m_store.dashboardData(range(at("2026-03-01T09:30:00"), at("2026-03-02T10:15:00")));
  // a1 emitted inside, b1, e1, nofocus inside, edge1 exactly at the start.
  EXPECT_EQ(data.totalEvents, 5);
  // a1 half (1800), b1 whole (3600), a2 first quarter hour (900), e1 (600);
  // edge1 ends at the start and edge2 starts at the end: both left out.
  EXPECT_NEAR(data.totalFocusSeconds, 6900, 0.01);
  EXPECT_EQ(data.focusIntervalCount, 4);
  expectRepos(data.repoFocus, {{"/src/beta", 3600, 1}, {"/src/alpha", 2700, 2}});
  EXPECT_EQ(data.repoCount, 2);
  // b1 runs past midnight and still counts for the day it started.
  expectDays(data.dailyFocus, {{"2026-03-01", 5400}, {"2026-03-02", 1500}});
}

TEST_F(PaddoxTelemetryDashboardTest, WithoutRangeEverythingCountsByStoredDuration) {
  const auto data = m_store.dashboardData(std::nullopt);
  EXPECT_EQ(data.totalEvents, 8);
  EXPECT_DOUBLE_EQ(data.totalFocusSeconds, 14400);
  EXPECT_EQ(data.focusIntervalCount, 7);
  expectRepos(data.repoFocus, {{"/src/alpha", 5400, 2}, {"/src/beta", 3600, 1}, {"/src/gamma", 3600, 2},
                               {"/src/delta", 1200, 1}});
  expectDays(data.dailyFocus, {{"2026-02-20", 1200}, {"2026-03-01", 9000}, {"2026-03-02", 4200}});
  EXPECT_EQ(data.repoCount, 4);
  EXPECT_TRUE(data.recentTraces.empty());
  EXPECT_EQ(data.traceSummaryCount, 0);
}

TEST_F(PaddoxTelemetryDashboardTest, DaysAreLocalCalendarDaysOfTheStart) {
  std::vector<PaddoxDailyFocusSummary> days;
  {
    testing::ScopedEnv zone("TZ", "Europe/Berlin");
    tzset();
    days = m_store.dashboardData(std::nullopt).dailyFocus;
  }
  tzset();
  // b1 starts at 23:30 UTC, already the next day in Berlin.
  expectDays(days, {{"2026-02-20", 1200}, {"2026-03-01", 5400}, {"2026-03-02", 7800}});
}

TEST_F(PaddoxTelemetryDashboardTest, RecentRepoFocusIsAllTimeAndHonoursItsLimit) {
  expectRepos(m_store.recentRepoFocus(2), {{"/src/alpha", 5400, 2}, {"/src/beta", 3600, 1}});
  EXPECT_EQ(m_store.recentRepoFocus(100).size(), 4u);
  EXPECT_TRUE(m_store.recentRepoFocus(0).empty());
  EXPECT_TRUE(m_store.recentRepoFocus(-3).empty());
}

TEST_F(PaddoxTelemetryStoreTest, AClippedIntervalCountsOnTheLocalDayItsClippedPartStarts) {
  // 23:00 on Mar 1 to 02:00 on Mar 2 in Berlin; the range is Berlin's Mar 2.
  auto record = event("late", "2026-03-02T01:00:00Z");
  record.focusInterval = interval(record.id, "/r", "2026-03-01T22:00:00Z", "2026-03-02T01:00:00Z", 3 * 3600.0);
  m_store.importEvents({record});
  std::vector<PaddoxDailyFocusSummary> days;
  {
    testing::ScopedEnv zone("TZ", "Europe/Berlin");
    tzset();
    days = m_store.dashboardData(range(at("2026-03-01T23:00:00"), at("2026-03-02T23:00:00"))).dailyFocus;
  }
  tzset();
  expectDays(days, {{"2026-03-02", 7200}});
}

TEST_F(PaddoxTelemetryStoreTest, RepoCountIsNotCappedLikeTheList) {
  std::vector<PaddoxTelemetryEventRecord> records;
  for (int repo = 0; repo < 20; ++repo) {
    auto record = event("r" + std::to_string(repo), "2026-03-01T10:00:00Z");
    record.focusInterval =
        interval(record.id, "/src/repo" + std::to_string(repo), "2026-03-01T09:00:00Z", "2026-03-01T10:00:00Z", 3600);
    records.push_back(record);
  }
  m_store.importEvents(records);
  const auto data = m_store.dashboardData(range(at("2026-03-01T00:00:00"), at("2026-03-02T00:00:00")));
  EXPECT_EQ(data.repoFocus.size(), 8u);
  EXPECT_EQ(data.repoCount, 20);
}

TEST_F(PaddoxTelemetryStoreTest, DailyListKeepsTheLatestFourteenDaysInAscendingOrder) {
  std::vector<PaddoxTelemetryEventRecord> records;
  for (int day = 1; day <= 16; ++day) {
    char start[32], end[32];
    std::snprintf(start, sizeof start, "2026-01-%02dT08:00:00Z", day);
    std::snprintf(end, sizeof end, "2026-01-%02dT09:00:00Z", day);
    auto record = event("d" + std::to_string(day), end);
    record.focusInterval = interval(record.id, "/r", start, end, day * 60.0);
    records.push_back(record);
  }
  m_store.importEvents(records);
  const auto days = m_store.dashboardData(std::nullopt).dailyFocus;
  ASSERT_EQ(days.size(), 14u);
  EXPECT_EQ(days.front().day, "2026-01-03");
  EXPECT_EQ(days.back().day, "2026-01-16");
  EXPECT_DOUBLE_EQ(days.back().totalSeconds, 16 * 60.0);
}

TEST_F(PaddoxTelemetryStoreTest, TracesReportExactOrEstimatedTokensNewestFirst) {
  std::vector<PaddoxTelemetryEventRecord> records;
  auto exact = event("x1");
  exact.traceSummary = trace("t-exact", "2026-03-01T10:00:00Z", 500, 400);
  auto estimated = event("x2");
  estimated.traceSummary = trace("t-estimated", "2026-03-01T11:00:00Z", std::nullopt, 300);
  auto none = event("x3");
  none.traceSummary = trace("t-none", "2026-03-01T12:00:00Z", std::nullopt, std::nullopt);
  none.traceSummary->messageCount = std::nullopt;
  auto outside = event("x4");
  outside.traceSummary = trace("t-outside", "2026-03-05T12:00:00Z", 1000, std::nullopt);
  m_store.importEvents({exact, estimated, none, outside});

  const auto data =
      m_store.dashboardData(range(at("2026-03-01T00:00:00"), at("2026-03-02T00:00:00")));
  EXPECT_EQ(data.traceSummaryCount, 3);
  EXPECT_EQ(data.messageCount, 6);
  EXPECT_EQ(data.toolCallCount, 6);
  EXPECT_EQ(data.tokenCount, 800);
  ASSERT_EQ(data.recentTraces.size(), 3u);
  EXPECT_EQ(data.recentTraces[0].id, "t-none");
  EXPECT_FALSE(data.recentTraces[0].tokenCount);
  EXPECT_FALSE(data.recentTraces[0].messageCount);
  EXPECT_FALSE(data.recentTraces[0].hasExactTokens);
  EXPECT_EQ(data.recentTraces[1].id, "t-estimated");
  EXPECT_EQ(data.recentTraces[1].tokenCount, 300);
  EXPECT_FALSE(data.recentTraces[1].hasExactTokens);
  EXPECT_EQ(data.recentTraces[2].id, "t-exact");
  EXPECT_EQ(data.recentTraces[2].tokenCount, 500);
  EXPECT_TRUE(data.recentTraces[2].hasExactTokens);
  EXPECT_EQ(data.recentTraces[2].repoRoot, "/src/alpha");
}

}  // namespace
}  // namespace kelvra
