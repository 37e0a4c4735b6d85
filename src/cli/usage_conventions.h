#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/tools.h"

// Pieces every usage handler shares: ranges, limits, the direct-observation
// filter, app-name resolution and the live-session merge.
namespace kelvra::cli::usage {

// The range of `since` (or `defaultSince` when absent; none means the
// resolver's own default) and `until`.
DateRange readRange(const Arguments& args, ToolContext& context,
                    const std::optional<std::string>& defaultSince, const char* sinceKey = "since",
                    const char* untilKey = "until");

std::int64_t readLimit(const Arguments& args, const std::string& name, std::int64_t fallback,
                       std::int64_t maximum);

// An optional filter text; for app names a blank text counts as absent.
std::optional<std::string> optionalAppName(const Arguments& args);
std::optional<std::string> optionalText(const Arguments& args, const std::string& name);

// "  AND (H = 'direct_observation' OR NOT EXISTS (...))" with two
// placeholders for the range start and end. The twin's range test uses
// unary plus so that SQLite looks the twin up by (metadata_hash,
// start_time, app_name) equality instead of scanning the whole range for
// every imported row, which made year-long ranges take minutes.
std::string directObservationFilter(const std::string& alias);

// Exact match first, else the app with the most time whose dotless lower
// name contains the given text (wildcards escaped), else the text itself.
std::string resolveAppName(const std::string& name, Database& database);

// The live session at one reading of the clocks, as the application will
// store it.
struct LiveCount {
  LiveSession session;
  double start = 0;    // seconds since 1970: where it lies
  double seconds = 0;  // how long it has run
};
// Where the session lies and how long it has run at `now` (the context's
// wall clock, read by the caller). Its length is what the writer's monotonic
// clock grew since the file's start_monotonic, unless that start comes
// before the writer began; else its wall span. A step of the wall clock
// since the writer's latest reading of both clocks moves its start, as the
// application moves it (the later reading places a session). It never
// starts before its writer began, and never counts more than its wall span
// from that start or its writer's life, nor less than 0.
LiveCount countLiveSession(const LiveSession& session, double now, ToolContext& context);
// The session of current_session.json counted at the present moment, when
// that moment lies in `range`, its application still runs (instance.lock
// held, or unusable, and the writer the file names alive) and it began in
// the range. Counted once per answer, so that its totals, streams and apps
// agree.
std::optional<LiveCount> liveSessionInRange(const DateRange& range, ToolContext& context);
void mergeLiveStreamSeconds(std::vector<Json>& rows, const std::string& streamType, double seconds);
void mergeLiveAppSeconds(std::vector<Json>& rows, const std::string& appName, double seconds);

std::vector<Json> rowsOf(const Json& array);
Json firstRowOrEmpty(const Json& rows);

inline SQLValue text(const std::string& value) {
  return SQLValue(value);
}

}  // namespace kelvra::cli::usage
