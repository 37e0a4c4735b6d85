#include "store/internal/daily_rollups.h"

#include <utility>

#include "store/history_store.h"

namespace kelvra::internal {
namespace {

// ---- hourly roll-up summed per day -----------------------------------------

std::string addHourlyRow() {
  return "INSERT INTO usage_daily_app_rollups VALUES (NEW.rollup_scope, NEW.day, NEW.stream_type, "
         "NEW.app_name, "
         "NEW.total_seconds, NEW.session_count)\n"
         " ON CONFLICT DO UPDATE SET total_seconds = total_seconds + excluded.total_seconds,"
         " session_count = session_count + excluded.session_count;\n"
         "INSERT INTO usage_day_hour_rollups VALUES (NEW.rollup_scope, NEW.day, NEW.hour, "
         "NEW.stream_type, "
         "CAST(strftime('%w', NEW.day) AS INTEGER), NEW.total_seconds)\n"
         " ON CONFLICT DO UPDATE SET total_seconds = total_seconds + excluded.total_seconds;\n";
}

constexpr const char* kSameHourlyKey =
    "OLD.rollup_scope = NEW.rollup_scope AND OLD.day = NEW.day AND OLD.hour = NEW.hour AND "
    "OLD.stream_type = NEW.stream_type AND OLD.app_name = NEW.app_name";

// The usage triggers add to hourly rows in place; the difference moves on.
std::string shiftHourlyRow() {
  return "UPDATE usage_daily_app_rollups SET total_seconds = total_seconds + (NEW.total_seconds - "
         "OLD.total_seconds), "
         "session_count = session_count + (NEW.session_count - OLD.session_count)\n"
         " WHERE rollup_scope = NEW.rollup_scope AND day = NEW.day AND stream_type = "
         "NEW.stream_type AND "
         "app_name = NEW.app_name;\n"
         "UPDATE usage_day_hour_rollups SET total_seconds = total_seconds + (NEW.total_seconds - "
         "OLD.total_seconds)\n"
         " WHERE rollup_scope = NEW.rollup_scope AND day = NEW.day AND hour = NEW.hour AND "
         "stream_type = NEW.stream_type;\n";
}

// The application only ever adds sessions. Any other change of `usage` (or
// of the hourly roll-up) marks the day-level roll-ups stale: the queries take
// the statements over `usage` and the hourly roll-up again, and the next
// schema application rebuilds them. Maintaining removals in place would cost
// every connection the parsing of several more kilobytes of trigger bodies.
std::string markStale() {
  return std::string("DELETE FROM usage_rollup_meta WHERE key = '") +
         HistoryStore::kDailyRollupMarker + "';\n";
}

// ---- whole sessions per start day and start hour -----------------------------

// A start_time that is exactly the canonical text of a valid wall-clock time
// before 24:00 (SQLite accepts 24:00:00 and gives it the next weekday); only
// then are day, hour and weekday of the row plain functions of its text.
std::string canonicalStart(const std::string& column) {
  return "(" + column + " = strftime('%Y-%m-%dT%H:%M:%S', " + column + ") AND substr(" + column +
         ", 12, 2) < '24')";
}

struct SessionTable {
  const char* name;
  bool hourly;
};
constexpr SessionTable kSessionDay{"usage_session_day_rollups", false};
constexpr SessionTable kSessionHour{"usage_session_hour_rollups", true};

// Counters of one session of length `d`, in column order after
// session_count and total_seconds: a focus block (25 minutes or more) and
// the sessions of at least 1, 5, 15, 30 and 60 minutes, from which the
// session-length buckets are differences.
std::vector<std::pair<const char*, std::string>> sessionCounters(const std::string& d) {
  return {
      {"focus_blocks", d + " >= 1500"}, {"from_1m", d + " >= 60"},    {"from_5m", d + " >= 300"},
      {"from_15m", d + " >= 900"},      {"from_30m", d + " >= 1800"}, {"from_60m", d + " >= 3600"},
  };
}

// `direct` is 1 for directly observed sessions: the scope 'direct' reads
// those rows, the scope 'all' both.
std::string sessionTableSql(const SessionTable& table) {
  std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table.name +
                    " (\n    direct INTEGER NOT NULL,\n    day TEXT NOT NULL,\n";
  if (table.hourly) sql += "    hour INTEGER NOT NULL,\n";
  sql +=
      "    stream_type TEXT NOT NULL,\n    app_name TEXT NOT NULL,\n    weekday INTEGER NOT NULL,\n"
      "    session_count INTEGER NOT NULL,\n    total_seconds REAL NOT NULL,\n";
  for (const auto& [column, value] : sessionCounters("d"))
    sql += std::string("    ") + column + " INTEGER NOT NULL,\n";
  sql += "    longest_seconds REAL NOT NULL,\n";
  sql += table.hourly ? "    PRIMARY KEY (direct, day, hour, stream_type, app_name)\n"
                      : "    PRIMARY KEY (direct, day, stream_type, app_name)\n";
  return sql + ") WITHOUT ROWID;\n";
}

constexpr const char* kDirectFlag = "metadata_hash IS 'direct_observation'";

std::string addSession(const SessionTable& table) {
  std::string values = std::string("NEW.") + kDirectFlag + ", substr(NEW.start_time, 1, 10), ";
  if (table.hourly) values += "CAST(substr(NEW.start_time, 12, 2) AS INTEGER), ";
  values += "NEW.stream_type, NEW.app_name, CAST(strftime('%w', NEW.start_time) AS INTEGER), 1, d";
  std::string updates =
      "session_count = session_count + 1, total_seconds = total_seconds + excluded.total_seconds";
  for (const auto& [column, value] : sessionCounters("d")) {
    values += ", " + value;
    updates += std::string(", ") + column + " = " + column + " + excluded." + column;
  }
  // INSERT ... SELECT needs a WHERE before ON CONFLICT.
  return std::string("INSERT INTO ") + table.name + " SELECT " + values +
         ", d FROM (SELECT NEW.duration_seconds AS d)" + " WHERE 1\n ON CONFLICT DO UPDATE SET " +
         updates + ", longest_seconds = MAX(longest_seconds, excluded.longest_seconds);\n";
}

std::string addSessions() {
  return addSession(kSessionDay) + addSession(kSessionHour);
}

std::vector<SchemaTrigger> makeTriggers() {
  const auto trigger = [](const std::string& name, const std::string& head,
                          const std::string& body) {
    return SchemaTrigger{name, "CREATE TRIGGER " + name + " " + head + "\nBEGIN\n" + body + "END"};
  };
  const std::string onHourly = " ON usage_hourly_app_rollups";
  return {
      trigger("trg_usage_hourly_rollup_days_insert", "AFTER INSERT" + onHourly, addHourlyRow()),
      trigger("trg_usage_hourly_rollup_days_update",
              "AFTER UPDATE" + onHourly + "\nWHEN " + kSameHourlyKey, shiftHourlyRow()),
      trigger("trg_usage_hourly_rollup_days_rekey",
              "AFTER UPDATE" + onHourly + "\nWHEN NOT (" + kSameHourlyKey + ")", markStale()),
      trigger("trg_usage_hourly_rollup_days_delete", "AFTER DELETE" + onHourly, markStale()),
      trigger("trg_usage_session_rollup_insert",
              "AFTER INSERT ON usage\nWHEN " + canonicalStart("NEW.start_time"), addSessions()),
      trigger("trg_usage_daily_rollups_stale_delete", "AFTER DELETE ON usage", markStale()),
      trigger("trg_usage_daily_rollups_stale_update",
              "AFTER UPDATE OF app_name, duration_seconds, start_time, stream_type, metadata_hash "
              "ON usage",
              markStale()),
  };
}

std::string makeTables() {
  std::string sql =
      "CREATE TABLE IF NOT EXISTS usage_daily_app_rollups (\n"
      "    rollup_scope TEXT NOT NULL,\n"
      "    day TEXT NOT NULL,\n"
      "    stream_type TEXT NOT NULL,\n"
      "    app_name TEXT NOT NULL,\n"
      "    total_seconds REAL NOT NULL,\n"
      "    session_count INTEGER NOT NULL,\n"
      "    PRIMARY KEY (rollup_scope, day, stream_type, app_name)\n"
      ") WITHOUT ROWID;\n"
      "CREATE TABLE IF NOT EXISTS usage_day_hour_rollups (\n"
      "    rollup_scope TEXT NOT NULL,\n"
      "    day TEXT NOT NULL,\n"
      "    hour INTEGER NOT NULL,\n"
      "    stream_type TEXT NOT NULL,\n"
      "    weekday INTEGER NOT NULL,\n"
      "    total_seconds REAL NOT NULL,\n"
      "    PRIMARY KEY (rollup_scope, day, hour, stream_type)\n"
      ") WITHOUT ROWID;\n";
  sql += sessionTableSql(kSessionDay);
  sql += sessionTableSql(kSessionHour);
  sql += std::string(
             "CREATE INDEX IF NOT EXISTS idx_usage_irregular_start ON usage(start_time) WHERE ") +
         HistoryStore::kIrregularStartCondition + ";\n";
  // Partial: the directly observed sessions of the counted stream types,
  // the sequence the scope rule reads wherever the tracker ran; the columns
  // of that condition are in it so that the index covers the statement.
  sql +=
      "CREATE INDEX IF NOT EXISTS idx_usage_direct_start_app ON usage(start_time, app_name, "
      "metadata_hash, "
      "stream_type) WHERE metadata_hash = 'direct_observation' AND stream_type IN ('app_usage', "
      "'web_usage', "
      "'media_usage');\n";
  return sql;
}

std::string sessionBackfill() {
  // One pass over `usage` into the hour table; the day table is the hour
  // table summed.
  std::string sums = "COUNT(*), SUM(d)";
  std::string daySums = "SUM(session_count), SUM(total_seconds)";
  for (const auto& [column, value] : sessionCounters("d")) {
    sums += ", SUM(" + value + ")";
    daySums += std::string(", SUM(") + column + ")";
  }
  return std::string(
             "INSERT INTO usage_session_hour_rollups\n  SELECT direct, day, hour, stream_type, "
             "app_name, "
             "CAST(strftime('%w', day) AS INTEGER), ") +
         sums + ", MAX(d)\n  FROM (SELECT " + kDirectFlag +
         " AS direct, substr(start_time, 1, 10) AS day, CAST(substr(start_time, 12, 2) AS INTEGER) "
         "AS hour, "
         "stream_type, app_name, duration_seconds AS d FROM usage WHERE " +
         canonicalStart("start_time") +
         ")\n  GROUP BY direct, day, hour, stream_type, app_name;\n"
         "INSERT INTO usage_session_day_rollups\n  SELECT direct, day, stream_type, app_name, "
         "MIN(weekday), " +
         daySums +
         ", MAX(longest_seconds)\n  FROM usage_session_hour_rollups\n"
         "  GROUP BY direct, day, stream_type, app_name;\n";
}

std::string makeBackfill() {
  return std::string(
             "DELETE FROM usage_daily_app_rollups;\n"
             "DELETE FROM usage_day_hour_rollups;\n"
             "DELETE FROM usage_session_day_rollups;\n"
             "DELETE FROM usage_session_hour_rollups;\n"
             "INSERT INTO usage_daily_app_rollups\n"
             "  SELECT rollup_scope, day, stream_type, app_name, SUM(total_seconds), "
             "SUM(session_count)\n"
             "  FROM usage_hourly_app_rollups GROUP BY rollup_scope, day, stream_type, app_name;\n"
             "INSERT INTO usage_day_hour_rollups\n"
             "  SELECT rollup_scope, day, hour, stream_type, CAST(strftime('%w', day) AS INTEGER), "
             "SUM(total_seconds)\n"
             "  FROM usage_hourly_app_rollups GROUP BY rollup_scope, day, hour, stream_type;\n") +
         sessionBackfill() + "INSERT OR REPLACE INTO usage_rollup_meta(key, value) VALUES ('" +
         HistoryStore::kDailyRollupMarker + "', '1');\n";
}

}  // namespace

const std::string& dailyRollupTables() {
  static const std::string tables = makeTables();
  return tables;
}

const std::vector<std::string>& dailyRollupObjects() {
  static const std::vector<std::string> objects = {
      "usage_daily_app_rollups",    "usage_day_hour_rollups",    "usage_session_day_rollups",
      "usage_session_hour_rollups", "idx_usage_irregular_start", "idx_usage_direct_start_app"};
  return objects;
}

const std::vector<SchemaTrigger>& dailyRollupTriggers() {
  static const std::vector<SchemaTrigger> triggers = makeTriggers();
  return triggers;
}

const std::string& dailyRollupBackfill() {
  static const std::string backfill = makeBackfill();
  return backfill;
}

std::string dailyRollupRemoval() {
  std::string sql;
  for (const auto& trigger : dailyRollupTriggers())
    sql += "DROP TRIGGER IF EXISTS " + trigger.name + ";\n";
  for (const auto& object : dailyRollupObjects()) {
    sql += (object.rfind("idx_", 0) == 0 ? "DROP INDEX IF EXISTS " : "DROP TABLE IF EXISTS ") +
           object + ";\n";
  }
  return sql + "DELETE FROM usage_rollup_meta WHERE key = '" + HistoryStore::kDailyRollupMarker +
         "';\n";
}

}  // namespace kelvra::internal
