#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvra {

class PreferencesStore;

namespace sql {
class Database;
}

// Location and schemas of the files in the data folder: screentime.db with
// its hourly roll-ups, web-history.db and input-tracking.db, and the one-time
// moves of the latter two out of screentime.db. Every function opens its own
// connection and closes it before returning; schema application is
// idempotent and cheap when nothing is missing, because it runs before every
// use of a database.
namespace HistoryStore {

// $XDG_DATA_HOME/kelvra, created 0700. Throws FileError.
std::filesystem::path applicationSupportDirectory();

// Creates or migrates screentime.db. Throws ScreenTimeDataError.
void ensureScreenTimeSchema(const std::filesystem::path& databasePath);
// The same on an open read-write connection (`databasePath` names it in
// errors and places the copy kept before a migration deletes rows).
void applyScreenTimeSchema(sql::Database& db, const std::filesystem::path& databasePath);
// Rebuilds usage_hourly_app_rollups from usage unless the marker says it was done.
void backfillHourlyAppRollups(sql::Database& db, const std::string& path);
// Builds the day-level roll-ups (the hourly roll-up summed per day, whole
// sessions per start day and hour) in one transaction unless their marker
// says it was done.
void backfillDailyRollups(sql::Database& db, const std::string& path);
bool metaKeyExists(sql::Database& db, std::string_view table, std::string_view key);

void ensureWebHistorySchema(const std::filesystem::path& databasePath);
void backfillWebHistoryRollups(sql::Database& db, const std::string& path);
// The later schema steps of an existing file (covering indexes and the read
// models kept beside the tables) rewrite it, in seconds for a heavy file:
// the writers apply them, readers use the file as it is.
enum class InputSchemaSteps { apply, leave };
void ensureInputTrackingSchema(const std::filesystem::path& databasePath,
                               InputSchemaSteps steps = InputSchemaSteps::apply);
// Empties every input table, the read models the schema keeps beside them
// included; the caller holds the transaction. Throws SqlError.
void clearInputTrackingData(sql::Database& db);

// One-time moves out of the legacy screentime.db in `folder`. Never throw;
// a failure is logged and the move is tried again on the next call. The
// flags live in `preferences` (the standard preferences when null).
void migrateWebHistoryTables(const std::filesystem::path& databasePath, const std::filesystem::path& folder,
                             PreferencesStore* preferences = nullptr);
void migrateInputTrackingTables(const std::filesystem::path& databasePath, const std::filesystem::path& folder,
                                PreferencesStore* preferences = nullptr);

bool rowExists(sql::Database& db, std::string_view select, std::string_view value);

inline constexpr const char* kWebHistoryMigratedFlag = "webHistoryMigratedToSeparateDB_v1";
inline constexpr const char* kInputTrackingMigratedFlag = "inputTrackingMigratedToSeparateDB_v1";
inline constexpr const char* kHourlyRollupMarker = "hourly_app_backfilled_v2";
inline constexpr const char* kDailyRollupMarker = "daily_rollups_v1";
// Usage rows whose start_time is not the canonical text of a time before
// 24:00; the whole-session roll-ups leave them out. The condition of the
// partial index idx_usage_irregular_start: a query repeats it word for word
// to be answered from that index.
inline constexpr const char* kIrregularStartCondition =
    "(start_time IS NOT strftime('%Y-%m-%dT%H:%M:%S', start_time) OR substr(start_time, 12, 2) >= "
    "'24')";

}  // namespace HistoryStore
}  // namespace kelvra
