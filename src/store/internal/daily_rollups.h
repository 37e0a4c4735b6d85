#pragma once

#include <string>
#include <vector>

// Schema of the day-level roll-ups of screentime.db (see the store README):
//
// - usage_daily_app_rollups and usage_day_hour_rollups are the hourly roll-up
//   summed per day and app, and per day and hour over all apps. Triggers on
//   usage_hourly_app_rollups keep them, so they equal its sums whatever
//   changed it (a usage trigger, the sweep or a rebuild).
// - usage_session_day_rollups and usage_session_hour_rollups count whole
//   sessions at their start, as the statements over `usage` do: sessions,
//   seconds, focus blocks, length buckets and the longest session per start
//   day (or start hour), app, stream type and scope. They hold the rows whose
//   start_time is the canonical text; idx_usage_irregular_start finds the
//   others, so that a range holding one can be read from `usage` instead.
// - idx_usage_direct_start_app lets the context-switch walk read the
//   directly observed sessions of a range in start order from the index
//   alone.
namespace kelvra::internal {

struct SchemaTrigger {
  std::string name;
  std::string sql;  // as sqlite_master keeps it (no trailing semicolon)
};

// CREATE ... IF NOT EXISTS for the tables and indexes.
const std::string& dailyRollupTables();
// The tables and indexes dailyRollupTables() creates.
const std::vector<std::string>& dailyRollupObjects();
// The triggers on usage and on usage_hourly_app_rollups.
const std::vector<SchemaTrigger>& dailyRollupTriggers();
// Empties and refills the four tables and records the marker; the caller
// wraps it in its write transaction.
const std::string& dailyRollupBackfill();

}  // namespace kelvra::internal
