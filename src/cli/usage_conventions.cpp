#include "cli/usage_conventions.h"

#include <algorithm>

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

std::optional<LiveSession> liveSessionInRange(const DateRange& range, ToolContext& context) {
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
  // A start ahead of the clock (a clock set back) counts as now: nothing
  // until the clock reaches it.
  if (formatLocalTimestamp(std::min(session->startTimestamp, nowSeconds)) < range.start)
    return std::nullopt;
  return session;
}

double liveSeconds(const LiveSession& session, ToolContext& context) {
  // Its writer runs in this boot: what its monotonic clock grew is what the
  // application will store, a step of the wall clock left out.
  if (session.startMonotonic && context.monotonicNow)
    return std::max(0.0, context.monotonicNow() - *session.startMonotonic);
  return std::max(0.0, context.now() - session.startTimestamp);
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
