#pragma once

#include <string>

#include "sql/database.h"

namespace kelvra::internal {

// SQLite's own message from an error of the SQL layer, without the layer's
// "prepare: " / "step: " / "execute: " context prefix.
inline std::string sqliteMessage(const sql::SqlError& error) {
  std::string text = error.what();
  for (const char* prefix : {"execute: ", "prepare: ", "step: ", "bind: "}) {
    const std::string p(prefix);
    if (text.rfind(p, 0) == 0) return text.substr(p.size());
  }
  if (text.rfind("open ", 0) == 0) {
    const auto colon = text.rfind(": ");
    if (colon != std::string::npos) return text.substr(colon + 2);
  }
  return text.empty() ? "Unknown SQLite error" : text;
}

}  // namespace kelvra::internal
