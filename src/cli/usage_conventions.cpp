#include "cli/usage_conventions.h"

#include <algorithm>
#include <cmath>

namespace kelvra::cli::usage {

DateRange readRange(const Arguments& args, ToolContext& context,
                    const std::optional<std::string>& defaultSince, const char* sinceKey,
                    const char* untilKey) {
  auto since = stringArgument(sinceKey, &args);
  if (!since) since = defaultSince;
  return parseRangeStart(since, stringArgument(untilKey, &args), context.calendar());
}

std::int64_t readLimit(const Arguments& args, const std::string& name, std::int64_t fallback,
                       std::int64_t maximum) {
  return std::clamp<std::int64_t>(integerArgument(name, fallback, &args), 1, maximum);
}

std::optional<std::string> optionalText(const Arguments& args, const std::string& name) {
  return stringArgument(name, &args);
}

std::optional<std::string> optionalAppName(const Arguments& args) {
  auto name = stringArgument("app_name", &args);
  if (!name || name->find_first_not_of(" \t\n\r\v\f") == std::string::npos) return std::nullopt;
  return name;
}

std::string directObservationFilter(const std::string& alias) {
  const std::string prefix = alias.empty() ? std::string("usage") : alias;
  const std::string h = prefix + ".metadata_hash";
  const std::string a = prefix + ".app_name";
  const std::string s = prefix + ".start_time";
  return "  AND (" + h +
         " = 'direct_observation'\n"
         "       OR NOT EXISTS (\n"
         "           SELECT 1 FROM usage _dedup\n"
         "           WHERE _dedup.app_name        = " +
         a +
         "\n"
         "             AND _dedup.start_time      = " +
         s +
         "\n"
         "             AND _dedup.metadata_hash   = 'direct_observation'\n"
         "             AND +_dedup.start_time >= ?\n"
         "             AND +_dedup.start_time <  ?\n"
         "           LIMIT 1\n"
         "       ))";
}

std::string resolveAppName(const std::string& name, Database& database) {
  try {
    const Json exact =
        database.query("SELECT app_name FROM usage WHERE app_name = ? LIMIT 1", {text(name)});
    if (!exact.empty() && exact[0]["app_name"].is_string())
      return exact[0]["app_name"].get<std::string>();
    std::string pattern = "%";
    for (char c : name) {
      if (c == ' ' || c == '\t') continue;
      if (c == '%' || c == '_' || c == '\\') pattern += '\\';
      pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    pattern += "%";
    const Json fuzzy = database.query(
        "SELECT app_name, SUM(duration_seconds) AS total\n"
        "FROM usage\n"
        "WHERE REPLACE(LOWER(app_name), '.', '') LIKE ? ESCAPE '\\'\n"
        "GROUP BY app_name\n"
        "ORDER BY total DESC\n"
        "LIMIT 1",
        {text(pattern)});
    if (!fuzzy.empty() && fuzzy[0]["app_name"].is_string())
      return fuzzy[0]["app_name"].get<std::string>();
  } catch (const DatabaseError&) {
    // A failed lookup queries with the name as given.
  }
  return name;
}

namespace {
// Less than this between the two clocks is the time between their readings.
constexpr double kWallClockStepSeconds = 1.0;
}  // namespace

LiveCount countLiveSession(const LiveSession& session, double now, ToolContext& context) {
  LiveCount count{session, session.startTimestamp, 0};
  // How long its writer has run, on the clock its start tick counts on.
  std::optional<double> life;
  if (context.bootNow && session.writer.processStart > 0) {
    life = std::max(0.0, context.bootNow() - static_cast<double>(session.writer.processStart) /
                                                 clockTicksPerSecond());
  }
  // Its writer runs in this boot: what its monotonic clock grew is what the
  // application will store. A start longer ago than the writer has run is
  // no reading of it.
  std::optional<double> monotonicNow;
  std::optional<double> ran;
  if (session.startMonotonic && context.monotonicNow) {
    monotonicNow = context.monotonicNow();
    ran = *monotonicNow - *session.startMonotonic;
    if (life && *ran > *life) ran.reset();
  }
  if (ran) {
    // The writer placed the start at its latest reading of both clocks; a
    // step of the wall clock since then moves it.
    double wall = session.startTimestamp;
    double monotonic = *session.startMonotonic;
    if (session.lastSeenTimestamp && session.lastSeenMonotonic && *session.lastSeenMonotonic >= monotonic &&
        *session.lastSeenMonotonic <= *monotonicNow) {
      wall = *session.lastSeenTimestamp;
      monotonic = *session.lastSeenMonotonic;
    }
    if (const double step = (now - wall) - (*monotonicNow - monotonic); std::abs(step) >= kWallClockStepSeconds)
      count.start += step;
  }
  if (life) count.start = std::max(count.start, now - *life);
  const double wallSpan = now - count.start;
  count.seconds = std::max(0.0, std::min(ran.value_or(wallSpan), wallSpan));
  return count;
}

std::optional<LiveCount> liveSessionInRange(const DateRange& range, ToolContext& context) {
  const double nowSeconds = context.now();
  const std::string now = formatLocalTimestamp(nowSeconds);
  if (!(range.start <= now && now < range.end)) return std::nullopt;
  // The lock first: when no application holds it, no file is even opened.
  if (instanceLockState(context.paths) == InstanceLock::free) return std::nullopt;
  auto session = readCurrentSession(context.paths);
  // A file whose writer is gone (killed, crashed) is not a running session,
  // whatever else holds the lock, nor is one naming a process that is not
  // the application.
  if (!session || !isRunningApplication(session->writer, context.applicationProgram))
    return std::nullopt;
  LiveCount count = countLiveSession(*session, nowSeconds, context);
  // A start ahead of the clock (a clock set back) counts as now: nothing
  // until the clock reaches it.
  if (formatLocalTimestamp(std::min(count.start, nowSeconds)) < range.start) return std::nullopt;
  return count;
}

namespace {

void mergeLive(std::vector<Json>& rows, const std::string& key, const std::string& value,
               double seconds) {
  for (auto& row : rows) {
    const auto it = row.find(key);
    if (it != row.end() && it->is_string() && it->get<std::string>() == value) {
      row["total_seconds"] = numberOf(row, "total_seconds") + seconds;
      return;
    }
  }
  rows.push_back(Json{{key, value}, {"total_seconds", seconds}, {"session_count", 1}});
}

}  // namespace

void mergeLiveStreamSeconds(std::vector<Json>& rows, const std::string& streamType,
                            double seconds) {
  mergeLive(rows, "stream_type", streamType, seconds);
}

void mergeLiveAppSeconds(std::vector<Json>& rows, const std::string& appName, double seconds) {
  mergeLive(rows, "app_name", appName, seconds);
  sortRowsByTotalSeconds(rows);
}

std::vector<Json> rowsOf(const Json& array) {
  return std::vector<Json>(array.begin(), array.end());
}

Json firstRowOrEmpty(const Json& rows) {
  return rows.empty() ? Json::object() : rows[0];
}

}  // namespace kelvra::cli::usage
