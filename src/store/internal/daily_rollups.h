#pragma once

#include <string>
#include <vector>

// Schema of the day-level roll-ups of screentime.db (see the store README):
//
// - usage_daily_app_rollups and usage_day_hour_rollups are the hourly roll-up
//   summed per day and app, and per day and hour over all apps, kept by
//   triggers on usage_hourly_app_rollups as sessions are added.
// - usage_session_day_rollups and usage_session_hour_rollups count whole
//   sessions at their start, as the statements over `usage` do: sessions,
//   seconds, focus blocks, sessions of at least 1, 5, 15, 30 and 60 minutes
//   and the longest length per start day (or start hour), app, stream type
//   and direct flag. They hold the rows whose start_time is the canonical
//   text; idx_usage_irregular_start finds the others, so that a range
//   holding one can be read from `usage` instead.
// - idx_usage_direct_start_app lets the context-switch walk read the
//   directly observed sessions of a range in start order from the index
//   alone.
// Sessions are only ever added; a deleted or changed usage row (or hourly
// row) removes the marker, and the next schema application rebuilds all four.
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
// Drops all of it again: a database as it was before the day-level roll-ups,
// for the tests and the benchmark of the migration.
std::string dailyRollupRemoval();

}  // namespace kelvra::internal
