#pragma once

// Helpers shared by the web-history tests.

#include <filesystem>
#include <string>

#include "sql/database.h"
#include "tests/support/temp_dir.h"
#include "web_history/browsing_history_models.h"

namespace kelvra::web_history::testing {

// Builds a browser database at `path` from a fixture script of its schema.
inline void buildFixtureDatabase(const std::string& fixture, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  sql::OpenOptions options;
  options.mode = sql::OpenMode::ReadWriteCreate;
  auto db = sql::Database::open(path, options);
  db.execute("PRAGMA synchronous=OFF");  // test files need no durability
  db.execute(kelvra::testing::readFile(std::filesystem::path(KELVRA_WEB_HISTORY_FIXTURES) / fixture));
}

// 2024-03-01 00:00:00 UTC, the day the fixtures start (tests run in UTC).
inline Instant fixtureDay() { return timePointFromSeconds(1709251200); }
inline Instant at(double secondsAfterFixtureDay) { return timePointFromSeconds(1709251200 + secondsAfterFixtureDay); }
inline double secondsAfterFixtureDay(Instant instant) { return secondsFromTimePoint(instant) - 1709251200; }

}  // namespace kelvra::web_history::testing
