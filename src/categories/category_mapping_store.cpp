#include "categories/category_mapping_store.h"

#include <algorithm>
#include <cstdlib>

#include "base/file_error.h"
#include "base/paths.h"
#include "store/internal/sqlite_message.h"
#include "store/screen_time_data_error.h"
#include "store/text.h"

namespace kelvra::CategoryMappingStore {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS app_category_map (\n    app_name TEXT PRIMARY KEY,\n    category TEXT NOT NULL\n);";
constexpr const char* kCreateTempTable =
    "CREATE TEMP TABLE IF NOT EXISTS app_category_map (\n    app_name TEXT PRIMARY KEY,\n    category TEXT NOT "
    "NULL\n);\nDELETE FROM temp.app_category_map;";
constexpr const char* kSelectAll = "SELECT app_name, category FROM app_category_map ORDER BY rowid";
constexpr const char* kUpsert =
    "INSERT INTO app_category_map (app_name, category)\nVALUES (?, ?)\nON CONFLICT(app_name) DO UPDATE SET category = "
    "excluded.category";
constexpr const char* kDelete = "DELETE FROM app_category_map WHERE app_name = ?";
constexpr const char* kTempInsert = "INSERT INTO temp.app_category_map (app_name, category) VALUES (?, ?)";

[[noreturn]] void throwSqlite(const std::string& path, const sql::SqlError& error) {
  throw ScreenTimeDataError::sqlite(path, internal::sqliteMessage(error));
}

std::vector<AppCategoryMapping> readMappings(sql::Database& db, const std::string& path) {
  std::vector<AppCategoryMapping> mappings;
  try {
    db.execute(kCreateTable);
    auto statement = db.prepare(kSelectAll);
    while (statement.step()) {
      AppCategoryMapping mapping{statement.columnText(0), statement.columnText(1)};
      if (!mapping.appName.empty() && !mapping.category.empty()) mappings.push_back(std::move(mapping));
    }
  } catch (const sql::SqlError& error) {
    throwSqlite(path, error);
  }
  return mappings;
}

}  // namespace

std::filesystem::path databaseURL() {
  if (const char* value = std::getenv("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH")) {
    const auto trimmed = trimWhitespaceAndNewlines(value);
    if (!trimmed.empty()) {
      const std::filesystem::path path = expandTilde(trimmed);
      if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) throw ScreenTimeDataError::permissionDenied(path.parent_path().string());
      }
      return path;
    }
  }
  try {
    return dataDirectory() / "category-mappings.db";
  } catch (const FileError&) {
    throw ScreenTimeDataError::permissionDenied((xdgDataHome() / "kelvra").string());
  }
}

std::pair<std::string, sql::Database> open() {
  const auto url = databaseURL();
  const std::string path = url.string();
  try {
    auto db = sql::Database::open(url, {.mode = sql::OpenMode::ReadWriteCreate, .busyTimeoutMs = 5000});
    try {
      db.execute(kCreateTable);
    } catch (const sql::SqlError& error) {
      throwSqlite(path, error);
    }
    return {path, std::move(db)};
  } catch (const sql::SqlError& error) {
    if (error.isPermission()) throw ScreenTimeDataError::permissionDenied(path);
    throwSqlite(path, error);
  }
}

void sortByAppName(std::vector<AppCategoryMapping>& mappings) {
  std::stable_sort(mappings.begin(), mappings.end(), [](const AppCategoryMapping& a, const AppCategoryMapping& b) {
    return localizedCaseInsensitiveCompare(a.appName, b.appName) < 0;
  });
}

std::vector<AppCategoryMapping> allMappings() {
  auto [path, db] = open();
  auto mappings = readMappings(db, path);
  sortByAppName(mappings);
  return mappings;
}

std::optional<std::string> category(const std::string& appName) {
  const auto name = trimWhitespaceAndNewlines(appName);
  if (name.empty()) return std::nullopt;
  for (const auto& mapping : allMappings()) {
    if (mapping.appName == name || localizedCaseInsensitiveCompare(mapping.appName, name) == 0) {
      return mapping.category;
    }
  }
  return std::nullopt;
}

void setCategory(const std::string& appName, const std::string& categoryName) {
  const auto name = trimWhitespaceAndNewlines(appName);
  const auto value = trimWhitespaceAndNewlines(categoryName);
  if (name.empty() || value.empty()) return;
  auto [path, db] = open();
  try {
    auto statement = db.prepare(kUpsert);
    statement.bind(1, name).bind(2, value);
    statement.run();
  } catch (const sql::SqlError& error) {
    throwSqlite(path, error);
  }
}

void removeMapping(const std::string& appName) {
  const auto name = trimWhitespaceAndNewlines(appName);
  if (name.empty()) return;
  auto [path, db] = open();
  try {
    auto statement = db.prepare(kDelete);
    statement.bind(1, name);
    statement.run();
  } catch (const sql::SqlError& error) {
    throwSqlite(path, error);
  }
}

void loadIntoConnection(sql::Database& db, const std::string& databasePath) {
  try {
    db.execute(kCreateTempTable);
  } catch (const sql::SqlError& error) {
    throwSqlite(databasePath, error);
  }
  const auto mappings = allMappings();
  if (mappings.empty()) return;
  try {
    db.execute("BEGIN");
  } catch (const sql::SqlError& error) {
    throwSqlite(databasePath, error);
  }
  try {
    auto statement = db.prepare(kTempInsert);
    for (const auto& mapping : mappings) {
      statement.clearBindings();
      statement.reset();
      statement.bind(1, mapping.appName).bind(2, mapping.category);
      statement.run();
    }
    db.execute("COMMIT");
  } catch (const sql::SqlError& error) {
    try {
      db.execute("ROLLBACK");
    } catch (const sql::SqlError&) {
    }
    throwSqlite(databasePath, error);
  }
}

}  // namespace kelvra::CategoryMappingStore
