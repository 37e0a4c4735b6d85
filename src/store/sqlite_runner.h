#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sql/database.h"

namespace kelvra {

// One statement parameter; bound to positions 1, 2, … in list order.
struct SQLiteBinding {
  std::variant<std::string, std::int64_t, double, std::nullptr_t> value;

  static SQLiteBinding text(std::string value) { return {std::move(value)}; }
  static SQLiteBinding integer(std::int64_t value) { return {value}; }
  static SQLiteBinding real(double value) { return {value}; }
  static SQLiteBinding null() { return {nullptr}; }
};

using SQLiteBindings = std::vector<SQLiteBinding>;

// One open read connection of one operation. The read task owns and closes
// the connection; a body must not keep the context beyond its return.
struct SQLiteConnectionContext {
  std::filesystem::path sourceURL;
  bool hasCategoryMap = false;
  sql::Database* db = nullptr;
  // `usage` and its roll-ups are views that add the open session.
  bool hasOpenSession = false;
};

// The one runner through which every statement of the screen-time data
// service passes: scope check, bindings, every step checked (a statement
// that fails part-way fails whole), slow-statement trace.
namespace SQLiteRunner {

using RowVisitor = std::function<void(const sql::Statement&)>;

// Throws ScreenTimeDataError::sqlite with the connection's main file name.
void queryRows(sql::Database& db, std::string_view sql, const SQLiteBindings& bindings, const RowVisitor& visit);

template <typename Row, typename Reader>
std::vector<Row> query(sql::Database& db, std::string_view sql, const SQLiteBindings& bindings, Reader&& reader) {
  std::vector<Row> rows;
  queryRows(db, sql, bindings, [&](const sql::Statement& statement) { rows.push_back(reader(statement)); });
  return rows;
}

void bind(const SQLiteBindings& bindings, sql::Statement& statement);
std::string databaseName(sql::Database& db);

// The trace line for a slow statement, or none below 100 ms.
std::optional<std::string> slowQueryLine(std::string_view sql, int rows, double elapsedMilliseconds,
                                         const std::string& scope);
void logSlowQuery(std::string_view sql, int rows, double startSeconds);

bool tableExists(sql::Database& db, std::string_view table);  // never throws
std::set<std::string> columnNames(sql::Database& db, std::string_view table);

}  // namespace SQLiteRunner
}  // namespace kelvra
