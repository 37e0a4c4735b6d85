#pragma once

#include <string>

namespace kelvra {
namespace sql {
class Database;
}

namespace internal {

// The schema that holds the open session's row and roll-up rows.
inline constexpr const char* kOpenSessionSchema = "open_session";

// The usage row the open session will be stored as if it ends now.
struct OpenSessionRow {
  std::string appName;
  std::string startText;  // local "yyyy-MM-dd'T'HH:mm:ss"
  double sourceTimestamp = 0;
  double durationSeconds = 0;
};

// Makes one read connection see `row` as if it were stored: an in-memory
// database attached as kOpenSessionSchema holds the row and what the roll-up
// triggers make of it, built by the same schema as screentime.db, and temp
// views named like `usage` and its roll-up tables put it beside the stored
// rows, so every statement counts it as the stored row will be counted. The
// row is left out when a stored row has its key already (it was stored
// meanwhile). Returns whether the views are in place; on any failure
// nothing is left on the connection and the stored rows are read alone.
bool addOpenSession(sql::Database& db, const OpenSessionRow& row);

}  // namespace internal
}  // namespace kelvra
