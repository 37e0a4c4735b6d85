// The composites read the day-level roll-ups; the statements they replaced
// walked `usage` (and summed the hourly roll-up row by row). Those statements
// live on here, and every figure of every composite must come out the same on
// a year of sessions, for day, week, month and year ranges and the filters
// the screens apply.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "base/clock.h"
#include "categories/category_mapping_store.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/internal/daily_rollups.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

constexpr int kPeriodTopApps = 200;
constexpr const char* kJoin = " LEFT JOIN app_category_map m ON m.app_name = u.app_name ";

std::string appName(const sql::Statement& s, int column) {
  return s.isNull(column) ? std::string("Unknown") : s.columnText(column);
}

// The statements of the composites before the day-level roll-ups: the
// hourly roll-up where the filter allows it, else `usage`, row by row.
class OldStatements {
 public:
  OldStatements(const SQLiteScreenTimeDataService& service, sql::Database& db, bool hasMap)
      : m_service(service), m_db(db), m_hasMap(hasMap) {}

  struct Stats {
    double totalSeconds = 0;
    std::int64_t sessionCount = 0;
    std::int64_t uniqueAppCount = 0;
  };

  Stats usageStats(const FilterSnapshot& f, bool web) {
    auto [sql, bindings] =
        hourly(f)
            ? rollup(f,
                     "SELECT COALESCE(SUM(total_seconds), 0), COALESCE(SUM(session_count), 0), "
                     "COUNT(DISTINCT app_name) FROM usage_hourly_app_rollups WHERE ",
                     "", web)
            : raw(f,
                  "SELECT COALESCE(SUM(u.duration_seconds), 0), COUNT(*), COUNT(DISTINCT "
                  "u.app_name) FROM usage u\n",
                  web ? "" : " AND u.stream_type != 'web_usage'");
    Stats stats;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      stats = {s.columnDouble(0), s.columnInt64(1), s.columnInt64(2)};
    });
    return stats;
  }

  std::vector<AppUsageSummary> topApps(const FilterSnapshot& f, int limit) {
    auto [sql, bindings] =
        hourly(f)
            ? rollup(f,
                     "SELECT app_name, SUM(total_seconds) AS total_seconds, SUM(session_count) "
                     "FROM usage_hourly_app_rollups WHERE ",
                     "\nGROUP BY app_name\nORDER BY total_seconds DESC\nLIMIT ?", false)
            : raw(f,
                  "SELECT u.app_name, SUM(u.duration_seconds) AS total_seconds, COUNT(*) FROM "
                  "usage u\n",
                  " AND u.stream_type != 'web_usage'\nGROUP BY u.app_name\nORDER BY total_seconds "
                  "DESC\nLIMIT ?");
    bindings.push_back(SQLiteBinding::integer(limit));
    return SQLiteRunner::query<AppUsageSummary>(m_db, sql, bindings, [](const sql::Statement& s) {
      return AppUsageSummary{appName(s, 0), s.columnDouble(1), static_cast<int>(s.columnInt64(2))};
    });
  }

  std::vector<CategoryUsageSummary> topCategories(const FilterSnapshot& f, int limit) {
    auto built = m_service.usageWhereClause(f, "u", true, true, m_db);
    built.bindings.push_back(SQLiteBinding::integer(limit));
    return SQLiteRunner::query<CategoryUsageSummary>(
        m_db,
        "SELECT COALESCE(m.category, 'Uncategorized') AS category, SUM(u.duration_seconds) AS "
        "total_seconds "
        "FROM usage u LEFT JOIN app_category_map m ON m.app_name = u.app_name WHERE " +
            built.clause + "\nGROUP BY category\nORDER BY total_seconds DESC\nLIMIT ?",
        built.bindings, [](const sql::Statement& s) {
          return CategoryUsageSummary{s.columnText(0), s.columnDouble(1)};
        });
  }

  int sessionCount(const FilterSnapshot& f) {
    auto [sql, bindings] = raw(f, "SELECT COUNT(*) FROM usage u\n", "");
    int count = 0;
    SQLiteRunner::queryRows(m_db, sql, bindings,
                            [&](const sql::Statement& s) { count = s.columnInt(0); });
    return count;
  }

  std::vector<SQLiteScreenTimeDataService::DailyTotalRow> dailyTotals(const FilterSnapshot& f) {
    auto [sql, bindings] =
        hourly(f)
            ? rollup(f, "SELECT day, SUM(total_seconds) FROM usage_hourly_app_rollups WHERE ",
                     "\nGROUP BY day\nORDER BY day")
            : raw(f, "SELECT date(u.start_time) AS day, SUM(u.duration_seconds) FROM usage u\n",
                  "\nGROUP BY day\nORDER BY day");
    std::vector<SQLiteScreenTimeDataService::DailyTotalRow> rows;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      if (auto d = m_service.calendar().parseDayKey(s.columnText(0)))
        rows.push_back({*d, s.columnDouble(1)});
    });
    return rows;
  }

  std::vector<SQLiteScreenTimeDataService::FocusDayRow> focusDayRows(const FilterSnapshot& f) {
    auto [sql, bindings] =
        raw(f,
            "SELECT date(u.start_time) AS day, SUM(u.duration_seconds), "
            "SUM(CASE WHEN u.duration_seconds >= 1500 THEN 1 ELSE 0 END) FROM usage u\n",
            "\nGROUP BY day\nORDER BY day");
    std::vector<SQLiteScreenTimeDataService::FocusDayRow> rows;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      if (auto d = m_service.calendar().parseDayKey(s.columnText(0))) {
        rows.push_back({*d, s.columnDouble(1), s.columnInt(2)});
      }
    });
    return rows;
  }

  std::vector<SQLiteScreenTimeDataService::DailyAppRow> dailyAppRows(const FilterSnapshot& f) {
    auto [sql, bindings] = raw(f,
                               "SELECT date(u.start_time) AS day, u.app_name, "
                               "SUM(u.duration_seconds) AS total_seconds FROM usage u\n",
                               "\nGROUP BY day, u.app_name\nORDER BY day, total_seconds DESC");
    std::vector<SQLiteScreenTimeDataService::DailyAppRow> rows;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      if (auto d = m_service.calendar().parseDayKey(s.columnText(0))) {
        rows.push_back({*d, appName(s, 1), s.columnDouble(2)});
      }
    });
    return rows;
  }

  std::vector<HeatmapCell> heatmap(const FilterSnapshot& f) {
    auto [sql, bindings] =
        hourly(f) ? rollup(f,
                           "SELECT CAST(strftime('%w', day) AS INTEGER) AS weekday, hour, "
                           "SUM(total_seconds) "
                           "FROM usage_hourly_app_rollups WHERE ",
                           "\nGROUP BY weekday, hour\nORDER BY weekday, hour")
                  : raw(f,
                        "SELECT CAST(strftime('%w', u.start_time) AS INTEGER) AS weekday, "
                        "CAST(strftime('%H', u.start_time) AS INTEGER) AS hour, "
                        "SUM(u.duration_seconds) FROM usage u\n",
                        "\nGROUP BY weekday, hour\nORDER BY weekday, hour");
    return SQLiteRunner::query<HeatmapCell>(m_db, sql, bindings, [](const sql::Statement& s) {
      return HeatmapCell{s.columnInt(0), s.columnInt(1), s.columnDouble(2)};
    });
  }

  std::vector<HeatmapCellAppUsage> heatmapCellApps(const FilterSnapshot& f) {
    auto [sql, bindings] =
        raw(f,
            "SELECT CAST(strftime('%w', u.start_time) AS INTEGER) AS weekday, "
            "CAST(strftime('%H', u.start_time) AS INTEGER) AS hour, u.app_name, "
            "SUM(u.duration_seconds) AS total_seconds FROM usage u\n",
            "\nGROUP BY weekday, hour, u.app_name\nORDER BY weekday, hour, total_seconds DESC");
    return SQLiteRunner::query<
        HeatmapCellAppUsage>(m_db, sql, bindings, [](const sql::Statement& s) {
      return HeatmapCellAppUsage{s.columnInt(0), s.columnInt(1), appName(s, 2), s.columnDouble(3)};
    });
  }

  std::vector<SessionBucket> sessionBuckets(const FilterSnapshot& f) {
    auto [sql, bindings] =
        raw(f,
            "SELECT CASE WHEN u.duration_seconds < 60 THEN '<1m' "
            "WHEN u.duration_seconds < 300 THEN '1\u20135m' "
            "WHEN u.duration_seconds < 900 THEN '5\u201315m' "
            "WHEN u.duration_seconds < 1800 THEN '15\u201330m' "
            "WHEN u.duration_seconds < 3600 THEN '30\u201360m' ELSE '60m+' END AS bucket, "
            "COUNT(*), CASE WHEN u.duration_seconds < 60 THEN 0 "
            "WHEN u.duration_seconds < 300 THEN 1 WHEN u.duration_seconds < 900 THEN 2 "
            "WHEN u.duration_seconds < 1800 THEN 3 WHEN u.duration_seconds < 3600 THEN 4 "
            "ELSE 5 END AS sort_order FROM usage u\n",
            "\nGROUP BY bucket, sort_order\nORDER BY sort_order");
    return SQLiteRunner::query<SessionBucket>(m_db, sql, bindings, [](const sql::Statement& s) {
      SessionBucket bucket;
      bucket.label = s.columnText(0);
      bucket.sessionCount = s.columnInt(1);
      return bucket;
    });
  }

  std::vector<WeekdayAverage> weekdayAverages(const FilterSnapshot& f) {
    auto [sql, bindings] =
        raw(f,
            "SELECT weekday, app_name, total_seconds, day_count FROM (SELECT "
            "CAST(strftime('%w', u.start_time) AS INTEGER) AS weekday, u.app_name, "
            "SUM(u.duration_seconds) AS total_seconds, COUNT(DISTINCT date(u.start_time)) AS "
            "day_count, "
            "ROW_NUMBER() OVER (PARTITION BY CAST(strftime('%w', u.start_time) AS INTEGER) "
            "ORDER BY SUM(u.duration_seconds) DESC) AS rn FROM usage u\n",
            "\nGROUP BY weekday, u.app_name) t WHERE rn = 1 ORDER BY weekday");
    return SQLiteRunner::query<WeekdayAverage>(m_db, sql, bindings, [](const sql::Statement& s) {
      const auto days = s.columnInt64(3);
      return WeekdayAverage{s.columnInt(0),
                            days < 1 ? 0.0 : s.columnDouble(2) / static_cast<double>(days),
                            appName(s, 1)};
    });
  }

  std::optional<LongestSession> longestSession(const FilterSnapshot& f) {
    auto [sql, bindings] =
        raw(f, "SELECT u.app_name, u.duration_seconds, u.start_time FROM usage u\n",
            "\nORDER BY u.duration_seconds DESC\nLIMIT 1", false);
    std::optional<LongestSession> longest;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      longest = LongestSession{appName(s, 0), s.columnDouble(1),
                               *m_service.calendar().parseTimestamp(s.columnText(2))};
    });
    return longest;
  }

  std::vector<ContextSwitchPoint> contextSwitches(const FilterSnapshot& f) {
    auto [sql, bindings] =
        raw(f,
            "SELECT day, hour, COUNT(*) FROM (SELECT date(u.start_time) AS day, "
            "CAST(strftime('%H', u.start_time) AS INTEGER) AS hour, u.app_name, "
            "LAG(u.app_name) OVER (ORDER BY u.start_time) AS prev_app FROM usage u\n",
            ") t WHERE prev_app IS NOT NULL AND app_name != prev_app GROUP BY day, hour "
            "ORDER BY day, hour");
    std::vector<ContextSwitchPoint> points;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      points.push_back(
          {*m_service.calendar().parseDayKey(s.columnText(0)), s.columnInt(1), s.columnInt(2)});
    });
    return points;
  }

  // Every transition with its count.
  std::map<std::pair<std::string, std::string>, int> transitions(const FilterSnapshot& f) {
    auto [sql, bindings] =
        raw(f,
            "SELECT prev_app, app_name, COUNT(*) FROM (SELECT u.app_name, "
            "LAG(u.app_name) OVER (ORDER BY u.start_time) AS prev_app FROM usage u\n",
            ") t WHERE prev_app IS NOT NULL AND app_name != prev_app GROUP BY prev_app, app_name");
    std::map<std::pair<std::string, std::string>, int> counts;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      counts[{appName(s, 0), appName(s, 1)}] = s.columnInt(2);
    });
    return counts;
  }

  PeriodSummary periodSummary(const FilterSnapshot& f, const std::vector<AppUsageSummary>& top,
                              const std::vector<HeatmapCell>& cells) {
    const auto current = usageStats(f, false);
    std::map<int, double> perHour;
    for (const auto& cell : cells) perHour[cell.hour] += cell.totalSeconds;
    PeriodSummary summary;
    summary.granularity = f.granularity;
    summary.totalSeconds = current.totalSeconds;
    summary.appsUsedCount = static_cast<int>(current.uniqueAppCount);
    summary.previousTotalSeconds =
        usageStats(m_service.previousPeriodFilters(f), false).totalSeconds;
    bool found = false;
    for (const auto& [hour, seconds] : perHour) {
      if (!found || seconds > summary.peakHourSeconds) {
        summary.peakHour = hour;
        summary.peakHourSeconds = seconds;
        found = true;
      }
    }
    summary.topAppName = top.empty() ? "None" : top.front().appName;
    summary.topAppSeconds = top.empty() ? 0.0 : top.front().totalSeconds;
    return summary;
  }

 private:
  bool hourly(const FilterSnapshot& f) {
    return SQLiteScreenTimeDataService::canUseRollups(f, m_db);
  }

  std::pair<std::string, SQLiteBindings> raw(const FilterSnapshot& f, const std::string& head,
                                             const std::string& tail,
                                             bool applyCategoryFilter = true) {
    auto built = m_service.usageWhereClause(f, "u", m_hasMap, applyCategoryFilter, m_db);
    return {head + (built.needsCategoryJoin ? kJoin : " ") + "\nWHERE " + built.clause + tail,
            std::move(built.bindings)};
  }

  std::pair<std::string, SQLiteBindings> rollup(const FilterSnapshot& f, const std::string& head,
                                                const std::string& tail, bool web = true) {
    auto built = m_service.rollupWhereClause(m_db, f, web);
    std::string sql = head;
    for (std::size_t i = 0; i < built.conditions.size(); ++i)
      sql += (i ? " AND " : "") + built.conditions[i];
    return {sql + tail, std::move(built.bindings)};
  }

  const SQLiteScreenTimeDataService& m_service;
  sql::Database& m_db;
  bool m_hasMap;
};

// ---- comparisons --------------------------------------------------------------

// Sums of thousands of sessions in another order differ in the last bits.
void expectSeconds(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-7 * std::max(1.0, std::fabs(expected))) << what;
}

void expectSame(const DashboardSummary& a, const DashboardSummary& b) {
  expectSeconds(a.totalSeconds, b.totalSeconds, "summary total");
  expectSeconds(a.averageDailySeconds, b.averageDailySeconds, "summary average");
  EXPECT_EQ(a.focusBlocks, b.focusBlocks);
}

void expectSame(const std::vector<AppUsageSummary>& a, const std::vector<AppUsageSummary>& b,
                const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].appName, b[i].appName) << what << " " << i;
    expectSeconds(a[i].totalSeconds, b[i].totalSeconds, what);
    EXPECT_EQ(a[i].sessionCount, b[i].sessionCount) << what << " " << a[i].appName;
  }
}

void expectSame(const std::vector<CategoryUsageSummary>& a,
                const std::vector<CategoryUsageSummary>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].category, b[i].category);
    expectSeconds(a[i].totalSeconds, b[i].totalSeconds, "category " + a[i].category);
  }
}

void expectSame(const PeriodSummary& a, const PeriodSummary& b) {
  EXPECT_EQ(a.granularity, b.granularity);
  expectSeconds(a.totalSeconds, b.totalSeconds, "period total");
  expectSeconds(a.previousTotalSeconds, b.previousTotalSeconds, "period previous total");
  EXPECT_EQ(a.peakHour, b.peakHour);
  expectSeconds(a.peakHourSeconds, b.peakHourSeconds, "peak hour");
  EXPECT_EQ(a.appsUsedCount, b.appsUsedCount);
  EXPECT_EQ(a.topAppName, b.topAppName);
  expectSeconds(a.topAppSeconds, b.topAppSeconds, "top app");
}

template <typename Point>
void expectSameSeries(const std::vector<Point>& a, const std::vector<Point>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].date, b[i].date) << what << " " << i;
    expectSeconds(a[i].totalSeconds, b[i].totalSeconds, what);
  }
}

void expectSame(const std::vector<HeatmapCell>& a, const std::vector<HeatmapCell>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].id(), b[i].id());
    expectSeconds(a[i].totalSeconds, b[i].totalSeconds, "cell " + a[i].id());
  }
}

void expectSame(const std::optional<LongestSession>& a, const std::optional<LongestSession>& b) {
  ASSERT_EQ(a.has_value(), b.has_value());
  if (!a) return;
  EXPECT_EQ(a->appName, b->appName);
  EXPECT_EQ(a->durationSeconds, b->durationSeconds);
  EXPECT_EQ(a->startDate, b->startDate);
}

void expectSame(const std::vector<WeekdayAverage>& a, const std::vector<WeekdayAverage>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].weekday, b[i].weekday);
    EXPECT_EQ(a[i].topApp, b[i].topApp) << "weekday " << a[i].weekday;
    expectSeconds(a[i].averageSeconds, b[i].averageSeconds, "weekday average");
  }
}

void expectSame(const std::vector<SessionBucket>& a, const std::vector<SessionBucket>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].label, b[i].label);
    EXPECT_EQ(a[i].sessionCount, b[i].sessionCount) << a[i].label;
  }
}

void expectSame(const std::vector<Insight>& a, const std::vector<Insight>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].icon, b[i].icon);
    EXPECT_EQ(a[i].text, b[i].text);
    EXPECT_EQ(a[i].sentiment, b[i].sentiment) << a[i].text;
  }
}

void expectSame(const std::optional<PeriodDelta>& a, const std::optional<PeriodDelta>& b) {
  ASSERT_EQ(a.has_value(), b.has_value());
  if (!a) return;
  expectSeconds(a->currentTotalSeconds, b->currentTotalSeconds, "delta current");
  expectSeconds(a->previousTotalSeconds, b->previousTotalSeconds, "delta previous");
  expectSeconds(a->percentChange, b->percentChange, "delta percent");
  EXPECT_EQ(a->currentAppsUsed, b->currentAppsUsed);
  EXPECT_EQ(a->previousAppsUsed, b->previousAppsUsed);
  ASSERT_EQ(a->appDeltas.size(), b->appDeltas.size());
  for (std::size_t i = 0; i < a->appDeltas.size(); ++i) {
    EXPECT_EQ(a->appDeltas[i].appName, b->appDeltas[i].appName);
    expectSeconds(a->appDeltas[i].currentSeconds, b->appDeltas[i].currentSeconds,
                  "delta app current");
    expectSeconds(a->appDeltas[i].previousSeconds, b->appDeltas[i].previousSeconds,
                  "delta app previous");
  }
}

void expectSame(const std::vector<DailyAppBreakdown>& a, const std::vector<DailyAppBreakdown>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].date, b[i].date);
    EXPECT_EQ(a[i].appName, b[i].appName);
    expectSeconds(a[i].totalSeconds, b[i].totalSeconds, "breakdown " + a[i].appName);
  }
}

// Transitions with equal counts have no defined order, and the limit may cut
// between them: the counts must run alike and each pair must have its count.
void expectSame(const std::vector<AppTransition>& a,
                const std::map<std::pair<std::string, std::string>, int>& all, std::size_t limit) {
  std::vector<int> counts;
  for (const auto& [pair, count] : all) counts.push_back(count);
  std::sort(counts.rbegin(), counts.rend());
  if (counts.size() > limit) counts.resize(limit);
  ASSERT_EQ(a.size(), counts.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].count, counts[i]);
    const auto it = all.find({a[i].fromApp, a[i].toApp});
    ASSERT_NE(it, all.end()) << a[i].id();
    EXPECT_EQ(it->second, a[i].count) << a[i].id();
  }
}

// ---- the fixture year ----------------------------------------------------------

struct Session {
  std::string app;
  std::string start;
  double duration;
  std::string stream = "app_usage";
  std::optional<std::string> metadata = std::string("direct_observation");
};

std::string timestamp(int year, int month, int day, int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

class DifferentialTest : public ::testing::Test {
 protected:
  // Europe/Berlin: the year holds both clock changes (2023-10-29, 2024-03-31).
  DifferentialTest() : calendar(std::make_shared<LocalCalendar>("Europe/Berlin", 2)) {
    CategoryMappingStore::setCategory("code", "Work");
    CategoryMappingStore::setCategory("org.gnome.Terminal", "Work");
    CategoryMappingStore::setCategory("slack", "Chat");
  }

  SQLiteScreenTimeDataService service() const {
    SQLiteScreenTimeDataService::Dependencies deps;
    deps.categories = std::make_shared<CategoryMappingStoreSource>();
    deps.calendar = calendar;
    deps.clock = std::make_shared<ManualClock>(1719748800.0);
    return SQLiteScreenTimeDataService(path.string(), deps);
  }

  void insert(const std::vector<Session>& sessions) {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    sql::Transaction transaction(db);
    auto statement = db.prepare(
        "INSERT INTO usage (app_name, duration_seconds, start_time, stream_type, metadata_hash) "
        "VALUES (?, ?, ?, ?, ?)");
    for (const auto& s : sessions) {
      statement.reset();
      statement.bind(1, s.app)
          .bind(2, s.duration)
          .bind(3, s.start)
          .bind(4, s.stream)
          .bind(5, s.metadata);
      statement.run();
    }
    transaction.commit();
  }

  // A year from 2023-07-01 to 2024-06-30: imported rows up to 2023-09-30,
  // tracked ones after, with imported copies of some tracked sessions.
  // Sessions follow each other, so two apps never start in the same second;
  // lengths have fractions, so no two sums tie.
  static std::vector<Session> year(unsigned seed, int firstDay, int lastDay) {
    std::mt19937 random(seed);
    const char* apps[] = {"code", "firefox-esr", "org.gnome.Terminal", "slack", "thunderbird",
                          "vlc",  "gimp"};
    const auto uniform = [&](double low, double high) {
      return std::uniform_real_distribution<double>(low, high)(random);
    };
    std::vector<Session> sessions;
    for (int index = firstDay; index < lastDay; ++index) {
      const auto date =
          std::chrono::sys_days{std::chrono::year{2023} / 7 / 1} + std::chrono::days{index};
      const std::chrono::year_month_day ymd{date};
      const int y = static_cast<int>(ymd.year());
      const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
      const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
      const bool tracked = date >= std::chrono::sys_days{std::chrono::year{2023} / 10 / 1};
      int t = 7 * 3600 + static_cast<int>(uniform(0, 7200));
      const int count = 6 + static_cast<int>(random() % 10);
      for (int i = 0; i < count; ++i) {
        const std::string app = apps[random() % 7];
        const double length = random() % 11 == 0 ? uniform(1500, 5400) : uniform(0.5, 900);
        Session s{app, timestamp(y, m, d, t), std::round(length * 1000) / 1000};
        if (!tracked)
          s.metadata = random() % 2 ? std::optional<std::string>("knowledgeC") : std::nullopt;
        sessions.push_back(s);
        if (tracked && random() % 6 == 0) {  // an imported copy of a tracked session
          Session copy = s;
          copy.metadata = "knowledgeC";
          sessions.push_back(copy);
        }
        if (random() % 4 == 0) {
          sessions.push_back({"example.org", timestamp(y, m, d, t + 1),
                              std::round(length * 500) / 1000, "web_usage", s.metadata});
        }
        if (app == "vlc") sessions.push_back({app, s.start, s.duration, "media_usage", s.metadata});
        t += static_cast<int>(length) + 2 + static_cast<int>(random() % 600);
      }
      sessions.push_back(
          {"code", timestamp(y, m, d, 23 * 3600 + 50 * 60 + static_cast<int>(random() % 300)),
           std::round(uniform(1200, 4000) * 1000) / 1000, "app_usage",
           tracked ? std::optional<std::string>("direct_observation") : std::nullopt});
      if (random() % 5 == 0)
        sessions.push_back({"slack", timestamp(y, m, d, 12 * 3600 + 5), 0.0});  // no length
      // The edges of the length buckets and of a focus block.
      static const double edges[] = {59.999,   60,   299.999, 300,      900,
                                     1499.999, 1500, 1800,    3599.999, 3600};
      sessions.push_back(
          {"thunderbird", timestamp(y, m, d, 6 * 3600 + index % 3600),
           edges[static_cast<std::size_t>(index) % 10], "app_usage",
           tracked ? std::optional<std::string>("direct_observation") : std::nullopt});
    }
    return sessions;
  }

  FilterSnapshot range(int y1, int m1, int d1, int y2, int m2, int d2,
                       TimeGranularity granularity) const {
    FilterSnapshot filter;
    filter.startDate = *calendar->dateFromComponents(y1, m1, d1, 14);
    filter.endDate = *calendar->dateFromComponents(y2, m2, d2, 9);
    filter.granularity = granularity;
    return filter;
  }

  TempDir dir;
  std::filesystem::path path = dir / "screentime.db";
  ScopedEnv mappings{"SCREENTIME_CATEGORY_MAPPINGS_DB_PATH",
                     (dir / "category-mappings.db").c_str()};
  std::shared_ptr<const LocalCalendar> calendar;
};

// The database as it was before the day-level roll-ups.
void removeDailyRollups(const std::filesystem::path& path) {
  sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite})
      .execute(internal::dailyRollupRemoval());
}

TEST_F(DifferentialTest, CompositesAnswerAsTheStatementsOverUsageDid) {
  // Most of the year exists before the day-level roll-ups and is migrated;
  // the rest arrives through their triggers; a delete and an update make
  // them stale until the schema is applied again.
  HistoryStore::ensureScreenTimeSchema(path);
  insert(year(7, 0, 300));
  removeDailyRollups(path);
  HistoryStore::ensureScreenTimeSchema(path);
  insert(year(8, 300, 366));
  insert({{"gimp", "2024-03-31T01:30:00", 5400.25},   // across the skipped hour in Berlin
          {"gimp", "2023-10-29T02:30:00", 1800.5}});  // in the repeated hour
  {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    db.execute(
        "DELETE FROM usage WHERE id IN (SELECT id FROM usage WHERE app_name = 'thunderbird' ORDER "
        "BY id DESC LIMIT 3);"
        "UPDATE usage SET duration_seconds = duration_seconds + 1000.125, app_name = 'gimp' "
        "WHERE id = (SELECT MAX(id) FROM usage WHERE app_name = 'slack' AND duration_seconds > "
        "0);");
    ASSERT_FALSE(
        HistoryStore::metaKeyExists(db, "usage_rollup_meta", HistoryStore::kDailyRollupMarker));
  }
  HistoryStore::ensureScreenTimeSchema(
      path);  // as every operation on the data folder's file does first
  insert({{"code", "2024-06-30T22:10:00", 333.5}});
  auto s = service();

  struct Range {
    const char* name;
    FilterSnapshot filter;
  };
  const std::vector<Range> ranges = {
      {"DST day", range(2024, 3, 31, 2024, 3, 31, TimeGranularity::day)},
      {"week", range(2024, 3, 25, 2024, 3, 31, TimeGranularity::week)},
      {"month", range(2024, 3, 1, 2024, 3, 31, TimeGranularity::month)},
      {"imported month", range(2023, 8, 1, 2023, 8, 31, TimeGranularity::month)},
      {"autumn week", range(2023, 10, 26, 2023, 11, 1, TimeGranularity::week)},
      {"year", range(2023, 7, 1, 2024, 6, 30, TimeGranularity::year)},
  };
  struct Narrowing {
    const char* name;
    std::function<void(FilterSnapshot&)> apply;
  };
  const std::vector<Narrowing> narrowings = {
      {"no filter", [](FilterSnapshot&) {}},
      {"two apps",
       [](FilterSnapshot& f) {
         f.selectedApps = {"code", "vlc"};
       }},
      {"a category", [](FilterSnapshot& f) { f.selectedCategories = {"Work"}; }},
      {"uncategorized",
       [](FilterSnapshot& f) {
         f.selectedCategories = {"Uncategorized", "Chat"};
       }},
      {"office hours on weekdays",
       [](FilterSnapshot& f) {
         f.timeOfDayRanges = {TimeOfDayRange{.startHour = 9, .endHour = 17}};
         f.weekdayFilter = {1, 2, 3, 4, 5};
       }},
      {"nights and a heat-map cell",
       [](FilterSnapshot& f) {
         f.timeOfDayRanges = {TimeOfDayRange{.startHour = 22, .endHour = 6},
                              TimeOfDayRange{.startHour = 10, .endHour = 11}};
         f.selectedHeatmapCells = {{0, 23}, {3, 10}, {4, 10}};
       }},
      {"apps on Sundays",
       [](FilterSnapshot& f) {
         f.selectedApps = {"code", "firefox-esr"};
         f.weekdayFilter = {0};
       }},
      {"at least a minute", [](FilterSnapshot& f) { f.minDurationSeconds = 60; }},
  };

  for (const auto& r : ranges) {
    for (const auto& narrowing : narrowings) {
      SCOPED_TRACE(std::string(r.name) + ", " + narrowing.name);
      FilterSnapshot f = r.filter;
      narrowing.apply(f);
      const bool categories = !f.selectedCategories.empty();

      {  // dashboard
        auto connection = s.openConnection(categories);
        OldStatements old(s, connection->db, categories);
        const auto dashboard = s.fetchDashboardComposite(f, 5);
        const auto summary = s.summarizeFocusDays(s.fillFocusDays(old.focusDayRows(f), f));
        expectSame(dashboard.summary, summary);
        const auto top = old.topApps(f, 5);
        expectSame(dashboard.topApps, top, "top apps");
        const auto cells = old.heatmap(f);
        expectSame(dashboard.periodSummary, old.periodSummary(f, top, cells));
        std::vector<SparklinePoint> sparkline;
        for (const auto& point : s.makeTrendPoints(old.dailyTotals(f), f)) {
          sparkline.push_back({point.date, point.totalSeconds});
        }
        expectSameSeries(dashboard.sparklinePoints, sparkline, "sparkline");
        expectSame(dashboard.heatmapCells, s.fillHeatmapGrid(cells));
        const auto longest = old.longestSession(f);
        expectSame(dashboard.longestSession, longest);
        const auto buckets = old.sessionBuckets(f);
        const auto averages = old.weekdayAverages(f);
        expectSame(dashboard.insights,
                   s.buildInsights(top, buckets, longest, averages, summary.totalSeconds,
                                   summary.averageDailySeconds));
        const auto preceding = *s.precedingSpanFilters(f);
        const auto current = old.usageStats(f, false);
        const auto previous = old.usageStats(preceding, false);
        expectSame(dashboard.periodDelta,
                   s.buildPeriodDelta(old.topApps(f, kPeriodTopApps),
                                      old.topApps(preceding, kPeriodTopApps),
                                      static_cast<int>(current.uniqueAppCount),
                                      static_cast<int>(previous.uniqueAppCount),
                                      current.totalSeconds, previous.totalSeconds));
        expectSame(s.fetchSessionBuckets(f), buckets);
        expectSame(s.fetchHeatmap(f), s.fillHeatmapGrid(cells));
        const auto cellApps = s.fetchHeatmapCellAppUsage(f);
        const auto oldCellApps = old.heatmapCellApps(f);
        ASSERT_EQ(cellApps.size(), oldCellApps.size());
        for (std::size_t i = 0; i < cellApps.size(); ++i) {
          EXPECT_EQ(cellApps[i].id(), oldCellApps[i].id());
          expectSeconds(cellApps[i].totalSeconds, oldCellApps[i].totalSeconds, "cell apps");
        }
      }

      {  // report, review, trend and calendar month install the map themselves
        auto connection = s.openConnection(true);
        OldStatements old(s, connection->db, true);
        const auto report = s.fetchReportCore(f, 6, 3);
        const auto top = old.topApps(f, 6);
        expectSame(report.topApps, top, "report top apps");
        expectSame(report.topCategories, old.topCategories(f, 3));
        expectSameSeries(report.trendPoints, s.makeTrendPoints(old.dailyTotals(f), f),
                         "report trend");
        expectSame(report.periodSummary, old.periodSummary(f, top, old.heatmap(f)));
        expectSame(report.weekdayAverages, old.weekdayAverages(f));

        const auto review = s.fetchReviewData(f, 6, 3, 3);
        expectSame(review.heatmapCells, old.heatmap(f));
        expectSame(review.dailyBreakdown, s.dailyTopAppBreakdown(old.dailyAppRows(f), f, 3));
        expectSame(review.topCategories, old.topCategories(f, 3));

        if (f.granularity != TimeGranularity::day) {
          const auto trend = s.fetchTrendData(f, 2);
          expectSameSeries(trend.trend, s.makeTrendPoints(old.dailyTotals(f), f), "trend");
          expectSame(trend.dailyBreakdown, s.dailyTopAppBreakdown(old.dailyAppRows(f), f, 2));
        }
        expectSame(s.fetchTopCategories(f, 10), old.topCategories(f, 10));
      }

      {  // calendar month, details and their analytics
        auto connection = s.openConnection(categories);
        OldStatements old(s, connection->db, categories);
        const auto month = s.fetchCalendarMonthData(f, 3);
        const auto days = s.fillFocusDays(old.focusDayRows(f), f);
        ASSERT_EQ(month.dailyTotals.size(), days.size());
        for (const auto& day : days)
          expectSeconds(month.dailyTotals.at(day.date), day.totalSeconds, "month day");
        std::map<Date, double> appSeconds;
        for (const auto& record : s.dailyTopAppBreakdown(old.dailyAppRows(f), f, 3)) {
          appSeconds[record.date] += record.totalSeconds;
        }
        for (const auto& [date, records] : month.dailyApps) {
          double sum = 0;
          for (const auto& record : records) sum += record.totalSeconds;
          expectSeconds(sum, appSeconds[date], "month apps");
        }

        const auto details = s.fetchDetailsData(f, std::nullopt, 50);
        const auto stats = old.usageStats(f, true);
        EXPECT_EQ(details.totalSessionCount, old.sessionCount(f));
        expectSeconds(details.totalSeconds, stats.totalSeconds, "details total");
        EXPECT_EQ(details.uniqueAppCount, stats.uniqueAppCount);
        expectSame(details.appFilterOptions, old.topApps(f, 50), "app options");

        const auto analytics = s.fetchDetailsAnalytics(f);
        const auto switches = old.contextSwitches(f);
        ASSERT_EQ(analytics.contextSwitches.size(), switches.size());
        for (std::size_t i = 0; i < switches.size(); ++i) {
          EXPECT_EQ(analytics.contextSwitches[i].id(), switches[i].id());
          EXPECT_EQ(analytics.contextSwitches[i].switchCount, switches[i].switchCount)
              << switches[i].id();
        }
        const auto transitions = old.transitions(f);
        expectSame(analytics.transitions, transitions, 10);
        expectSame(s.fetchAppTransitions(f, 1000), transitions, 1000);
      }
    }
  }
}

// Texts the whole-session roll-ups leave out send their range back to the
// statements over `usage`, with the same answers.
TEST_F(DifferentialTest, IrregularStartTextsAreReadFromUsage) {
  HistoryStore::ensureScreenTimeSchema(path);
  insert(year(9, 250, 260));
  insert({{"gimp", "2024-03-10 10:00:00", 700.5},      // a blank for the T
          {"gimp", "2024-03-10T11:00:00.250", 800.5},  // fractional seconds
          {"gimp", "2024-03-11T24:00:00", 900.5}});    // SQLite's 24:00, the next weekday
  auto s = service();
  const auto f = range(2024, 3, 7, 2024, 3, 14, TimeGranularity::week);
  auto connection = s.openConnection(false);
  OldStatements old(s, connection->db, false);
  const auto dashboard = s.fetchDashboardComposite(f, 5);
  expectSame(dashboard.summary, s.summarizeFocusDays(s.fillFocusDays(old.focusDayRows(f), f)));
  expectSame(dashboard.longestSession, old.longestSession(f));
  expectSame(s.fetchSessionBuckets(f), old.sessionBuckets(f));
  auto weekdays = f;
  weekdays.weekdayFilter = {1, 2};
  expectSame(s.fetchReportCore(weekdays, 5, 5).weekdayAverages, old.weekdayAverages(weekdays));
  const auto switches = old.contextSwitches(f);
  ASSERT_EQ(s.fetchContextSwitchRate(f).size(), switches.size());
}

// ---- the open session --------------------------------------------------------

void expectSameAnswers(SQLiteScreenTimeDataService& a, SQLiteScreenTimeDataService& b, const FilterSnapshot& f) {
  const auto dashboardA = a.fetchDashboardComposite(f, 30);
  const auto dashboardB = b.fetchDashboardComposite(f, 30);
  expectSame(dashboardA.summary, dashboardB.summary);
  expectSame(dashboardA.topApps, dashboardB.topApps, "top apps");
  expectSame(dashboardA.periodSummary, dashboardB.periodSummary);
  expectSameSeries(dashboardA.sparklinePoints, dashboardB.sparklinePoints, "sparkline");
  expectSameSeries(dashboardA.hourlyTrendPoints, dashboardB.hourlyTrendPoints, "hourly trend");
  expectSame(dashboardA.heatmapCells, dashboardB.heatmapCells);
  expectSame(dashboardA.longestSession, dashboardB.longestSession);
  expectSame(dashboardA.insights, dashboardB.insights);
  expectSame(dashboardA.periodDelta, dashboardB.periodDelta);
  expectSame(a.fetchTopApps(f, 5), b.fetchTopApps(f, 5), "fetchTopApps");
  expectSame(a.fetchReportCore(f, 6, 3).topCategories, b.fetchReportCore(f, 6, 3).topCategories);
  expectSame(a.fetchReviewData(f, 6, 3, 3).dailyBreakdown, b.fetchReviewData(f, 6, 3, 3).dailyBreakdown);
  const auto detailsA = a.fetchDetailsData(f, std::nullopt, 500);
  const auto detailsB = b.fetchDetailsData(f, std::nullopt, 500);
  EXPECT_EQ(detailsA.totalSessionCount, detailsB.totalSessionCount);
  expectSeconds(detailsA.totalSeconds, detailsB.totalSeconds, "details total");
  ASSERT_EQ(detailsA.sessions.size(), detailsB.sessions.size());
  for (std::size_t i = 0; i < detailsA.sessions.size(); ++i) {
    EXPECT_EQ(detailsA.sessions[i].appName, detailsB.sessions[i].appName) << i;
    EXPECT_EQ(detailsA.sessions[i].startTime, detailsB.sessions[i].startTime) << i;
    expectSeconds(detailsA.sessions[i].durationSeconds, detailsB.sessions[i].durationSeconds, "session");
  }
  const auto analyticsA = a.fetchDetailsAnalytics(f);
  const auto analyticsB = b.fetchDetailsAnalytics(f);
  ASSERT_EQ(analyticsA.contextSwitches.size(), analyticsB.contextSwitches.size());
  for (std::size_t i = 0; i < analyticsA.contextSwitches.size(); ++i) {
    EXPECT_EQ(analyticsA.contextSwitches[i].id(), analyticsB.contextSwitches[i].id());
    EXPECT_EQ(analyticsA.contextSwitches[i].switchCount, analyticsB.contextSwitches[i].switchCount);
  }
  ASSERT_EQ(analyticsA.transitions.size(), analyticsB.transitions.size());
  for (std::size_t i = 0; i < analyticsA.transitions.size(); ++i) {
    EXPECT_EQ(analyticsA.transitions[i].id(), analyticsB.transitions[i].id());
    EXPECT_EQ(analyticsA.transitions[i].count, analyticsB.transitions[i].count);
  }
}

// The app in front counts, wherever a range holds it, as the row the tracker
// will store when it ends (were that now): every figure of every screen
// equals the one read with that row stored, also for a start the wall
// clock has since been set back before. A session stored meanwhile counts
// once; one that has lasted less than 2 s, not at all.
TEST_F(DifferentialTest, TheOpenSessionCountsAsTheRowItWillBeStoredAs) {
  HistoryStore::ensureScreenTimeSchema(path);
  insert(year(11, 330, 366));
  const auto now = timePointFromSeconds(1719748800.0);  // 2024-06-30 14:00 in Berlin
  std::optional<OpenSession> open;
  auto withOpen = [&] {
    SQLiteScreenTimeDataService::Dependencies deps;
    deps.categories = std::make_shared<CategoryMappingStoreSource>();
    deps.calendar = calendar;
    deps.clock = std::make_shared<ManualClock>(now);
    deps.openSession = [&] { return open; };
    return SQLiteScreenTimeDataService(path.string(), deps);
  }();
  const auto stored = dir / "stored.db";
  const auto storedAs = [&](const OpenSession& session) {
    {
      auto source = sql::Database::open(path, {.mode = sql::OpenMode::ReadOnly});
      auto target = sql::Database::open(stored, {.mode = sql::OpenMode::ReadWriteCreate});
      source.backupTo(target);
      auto insert = target.prepare(
          "INSERT INTO usage (app_name, duration_seconds, start_time, stream_type, source_timestamp, "
          "metadata_hash) VALUES (?, ?, ?, 'app_usage', ?, 'direct_observation')");
      insert.bind(1, session.appName)
          .bind(2, session.elapsedSeconds)
          .bind(3, calendar->formatTimestamp(session.start))
          .bind(4, secondsFromTimePoint(session.start));
      insert.run();
    }
    SQLiteScreenTimeDataService::Dependencies deps;
    deps.categories = std::make_shared<CategoryMappingStoreSource>();
    deps.calendar = calendar;
    deps.clock = std::make_shared<ManualClock>(now);
    return SQLiteScreenTimeDataService(stored.string(), deps);
  };
  auto storedOnly = service();

  const std::vector<FilterSnapshot> filters = [&] {
    std::vector<FilterSnapshot> all;
    for (const auto& f : {range(2024, 6, 30, 2024, 6, 30, TimeGranularity::day),
                          range(2024, 6, 24, 2024, 6, 30, TimeGranularity::week),
                          range(2023, 7, 1, 2024, 6, 30, TimeGranularity::year)}) {
      all.push_back(f);
      auto app = f;
      app.selectedApps = {"gimp", "code"};
      all.push_back(app);
      auto category = f;
      category.selectedCategories = {"Work", "Uncategorized"};
      all.push_back(category);
      auto hours = f;
      hours.timeOfDayRanges = {TimeOfDayRange{.startHour = 12, .endHour = 14}};
      all.push_back(hours);
    }
    return all;
  }();
  // An hour and a half over two clock hours, a focus block; one from before
  // midnight; one that began "after now" (the clock was set back an hour
  // since): its 42 s where its start lies; one in an app with no stored row.
  for (const OpenSession& session :
       {OpenSession{"code", now - std::chrono::minutes(95), 95 * 60},
        OpenSession{"org.gnome.Terminal", now - std::chrono::hours(15), 15 * 3600},
        OpenSession{"code", now + std::chrono::minutes(59), 42},
        OpenSession{"gimp", now - std::chrono::seconds(42), 42}}) {
    SCOPED_TRACE(session.appName);
    open = session;
    auto reference = storedAs(session);
    for (const auto& f : filters) expectSameAnswers(withOpen, reference, f);
    expectSeconds(withOpen.fetchTodaySummary().todayTotalSeconds, reference.fetchTodaySummary().todayTotalSeconds,
                  "today");
  }
  const double storedToday = storedOnly.fetchTodaySummary().todayTotalSeconds;
  expectSeconds(withOpen.fetchTodaySummary().todayTotalSeconds, storedToday + 42, "today with the open session");

  // Stored meanwhile (the switch's insert landed before this read): once.
  std::filesystem::copy_file(stored, path, std::filesystem::copy_options::overwrite_existing);
  const double storedWithIt = storedOnly.fetchTodaySummary().todayTotalSeconds;
  expectSeconds(storedWithIt, storedToday + 42, "stored");
  expectSeconds(withOpen.fetchTodaySummary().todayTotalSeconds, storedWithIt, "stored meanwhile");
  // Nothing, and never less, for a session that cannot be stored.
  for (const OpenSession& session :
       {OpenSession{"gimp", now + std::chrono::hours(1), 0},
        OpenSession{"gimp", now - std::chrono::milliseconds(1500), 1.5}}) {
    open = session;
    expectSeconds(withOpen.fetchTodaySummary().todayTotalSeconds, storedWithIt, "unstorable");
    expectSame(withOpen.fetchTopApps(filters[0], 5), storedOnly.fetchTopApps(filters[0], 5), "unstorable");
  }
}

}  // namespace
}  // namespace kelvra
