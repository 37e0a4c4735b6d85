#include "store/internal/open_session_overlay.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/log.h"
#include "sql/database.h"
#include "store/history_store.h"

namespace kelvra::internal {
namespace {

constexpr const char* kSchema = kOpenSessionSchema;

// `usage` and every table its triggers fill; the readers know no others.
constexpr std::array<const char*, 6> kShadowedTables = {
    "usage",
    "usage_hourly_app_rollups",
    "usage_daily_app_rollups",
    "usage_day_hour_rollups",
    "usage_session_day_rollups",
    "usage_session_hour_rollups",
};

using Image = std::vector<unsigned char>;

Image serialize(sql::Database& db) {
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db.handle(), "main", &size, 0);
  if (!bytes) throw std::runtime_error("cannot serialise the open session's database");
  Image image(bytes, bytes + size);
  sqlite3_free(bytes);
  return image;
}

void deserialize(sql::Database& db, const char* schema, const Image& image, bool readOnly) {
  auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
  if (!bytes) throw std::runtime_error("out of memory for the open session's database");
  std::memcpy(bytes, image.data(), image.size());
  const unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE |
                         (readOnly ? SQLITE_DESERIALIZE_READONLY : 0u);
  const auto size = static_cast<sqlite3_int64>(image.size());
  // Frees `bytes` also when it fails.
  if (sqlite3_deserialize(db.handle(), schema, bytes, size, size, flags) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db.handle()));
}

// An empty screentime.db, schema, roll-up tables and triggers, made once.
const Image& emptySchemaImage() {
  static const Image image = [] {
    auto db = sql::Database::openInMemory();
    HistoryStore::applyScreenTimeSchema(db, ":memory:");
    return serialize(db);
  }();
  return image;
}

bool storedAlready(sql::Database& db, const OpenSessionRow& row) {
  auto statement = db.prepare(
      "SELECT 1 FROM main.usage WHERE app_name = ? AND source_timestamp = ? AND stream_type = 'app_usage' "
      "LIMIT 1");
  statement.bind(1, row.appName).bind(2, row.sourceTimestamp);
  return statement.step();
}

// The row with the id it would get, and what the triggers make of it.
Image rowImage(sql::Database& db, const OpenSessionRow& row) {
  std::int64_t id = 1;
  {
    auto last = db.prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM main.usage");
    if (last.step()) id = last.columnInt64(0);
  }
  auto builder = sql::Database::openInMemory();
  deserialize(builder, "main", emptySchemaImage(), false);
  auto insert = builder.prepare(
      "INSERT INTO usage (id, app_name, duration_seconds, start_time, stream_type, source_timestamp, "
      "metadata_hash) VALUES (?, ?, ?, ?, 'app_usage', ?, 'direct_observation')");
  insert.bind(1, id).bind(2, row.appName).bind(3, row.durationSeconds).bind(4, row.startText);
  insert.bind(5, row.sourceTimestamp);
  insert.run();
  return serialize(builder);
}

std::vector<std::string> columnsOf(sql::Database& db, const std::string& schema, const std::string& table) {
  std::vector<std::string> columns;
  auto statement = db.prepare("SELECT name FROM pragma_table_info(?, ?)");
  statement.bind(1, table).bind(2, schema);
  while (statement.step()) columns.push_back(statement.columnText(0));
  return columns;
}

void createViews(sql::Database& db) {
  for (const char* table : kShadowedTables) {
    // Only what the stored database has, in its own column order; a
    // database from elsewhere (the path override) may lack a table.
    const auto columns = columnsOf(db, "main", table);
    if (columns.empty()) continue;
    const auto overlay = columnsOf(db, kSchema, table);
    std::string list;
    for (const auto& column : columns) {
      if (std::find(overlay.begin(), overlay.end(), column) == overlay.end()) {
        throw std::runtime_error(std::string("the open session has no column ") + column + " of " + table);
      }
      if (!list.empty()) list += ", ";
      list += "\"" + column + "\"";
    }
    db.execute(std::string("CREATE TEMP VIEW ") + table + " AS SELECT " + list + " FROM main." + table +
               " UNION ALL SELECT " + list + " FROM " + kSchema + "." + table);
  }
}

}  // namespace

bool addOpenSession(sql::Database& db, const OpenSessionRow& row) {
  bool attached = false;
  try {
    if (storedAlready(db, row)) return false;
    const Image image = rowImage(db, row);
    db.execute(std::string("ATTACH ':memory:' AS ") + kSchema);
    attached = true;
    deserialize(db, kSchema, image, true);
    db.execute("SAVEPOINT open_session_views");
    try {
      createViews(db);
    } catch (...) {
      db.execute("ROLLBACK TO open_session_views");
      db.execute("RELEASE open_session_views");
      throw;
    }
    db.execute("RELEASE open_session_views");
    return true;
  } catch (const std::exception& error) {
    if (attached) {
      try {
        db.execute(std::string("DETACH ") + kSchema);
      } catch (const std::exception&) {
        // A connection that cannot detach is closed after this operation anyway.
      }
    }
    logLine("ScreenTimeData", std::string("The open session is left out of this read: ") + error.what(),
            LogLevel::Warning);
    return false;
  }
}

}  // namespace kelvra::internal
