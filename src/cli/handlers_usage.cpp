// Schema, range totals, rankings, session lists, distributions, app detail,
// switching and inventory.
#include "cli/handlers.h"
#include "cli/usage_conventions.h"

namespace kelvra::cli::handlers {

using namespace usage;

namespace {

const char* const kNoCategoryNote = "No category mappings database found.";

Json column(const char* name, const char* type, const char* description = nullptr) {
  Json c{{"name", name}, {"type", type}};
  if (description) c["description"] = description;
  return c;
}

Json table(const char* name, const char* description, Json columns) {
  return Json{{"name", name}, {"description", description}, {"columns", std::move(columns)}};
}

const std::string kStreamTotals =
    "SELECT stream_type, SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
    "FROM usage\n"
    "WHERE start_time >= ? AND start_time < ?\n";

}  // namespace

Json getSchema(const Arguments&, ToolContext& context) {
  Json tables = Json::array();
  tables.push_back(table(
      "usage", "One row per observed app/web/media session. The primary kelvra data source.",
      Json::array(
          {column("id", "INTEGER", "Auto-increment primary key."),
           column("app_name", "TEXT", "App bundle identifier or browser URL for web sessions."),
           column("duration_seconds", "REAL", "Session length in seconds."),
           column("start_time", "TEXT", "Local ISO-8601 datetime 'yyyy-MM-ddTHH:mm:ss'."),
           column("stream_type", "TEXT", "One of app_usage, web_usage, media_usage."),
           column("source_timestamp", "REAL", "Apple-epoch timestamp used for dedup."),
           column("device_id", "TEXT", "Hardware UUID of the source device (nullable)."),
           column("metadata_hash", "TEXT",
                  "Source indicator e.g. 'direct_observation' (in-app tracker) or knowledgeC "
                  "hashes.")})));
  tables.push_back(table(
      "cat.app_category_map",
      "User-defined category for each app_name. Lives in a separate database attached as 'cat'.",
      Json::array({column("app_name", "TEXT", "Primary key \u2014 matches usage.app_name."),
                   column("category", "TEXT", "User-assigned category label.")})));
  tables.push_back(table(
      "inp.keystroke_events",
      "Raw key-down events when input tracking is enabled. Lives in input-tracking.db attached as "
      "'inp'.",
      Json::array(
          {column("ts", "REAL", "Unix epoch seconds."),
           column("bundle_id", "TEXT", "Frontmost app bundle ID at the time of the keystroke."),
           column("key_code", "INTEGER", "macOS virtual key code (or -1 if intensity-only level; older rows carry 0)."),
           column("char", "TEXT",
                  "Captured character if 'Record actual letters' is on, else NULL."),
           column("secure_input", "INTEGER",
                  "1 when macOS Secure Input was active (char dropped).")})));
  tables.push_back(table(
      "inp.mouse_events",
      "Raw mouse events. Includes moves (kind=0), clicks (1=down, 2=up), scrolls (3), drags (4).",
      Json::array({column("ts", "REAL", "Unix epoch seconds."), column("bundle_id", "TEXT"),
                   column("kind", "INTEGER", "0=move 1=down 2=up 3=scroll 4=drag"),
                   column("x", "REAL"), column("y", "REAL"), column("screen_id", "INTEGER")})));
  tables.push_back(
      table("inp.typed_words", "Hourly word-frequency aggregates derived from keystroke_events.",
            Json::array({column("word", "TEXT"), column("bundle_id", "TEXT"),
                         column("hour_bucket", "TEXT", "'yyyy-MM-dd HH:00' local time."),
                         column("count", "INTEGER")})));
  tables.push_back(table("inp.cursor_heatmap_bins",
                         "Hourly cursor heatmap aggregates (32-px bins) derived from mouse_events.",
                         Json::array({column("hour_bucket", "TEXT"), column("bundle_id", "TEXT"),
                                      column("screen_id", "INTEGER"), column("bin_x", "INTEGER"),
                                      column("bin_y", "INTEGER"), column("samples", "INTEGER")})));
  return Json{
      {"database_path", context.paths.screenTimeDatabasePath},
      {"category_db_path", context.paths.categoryDatabasePath},
      {"category_db_attached", context.database.categoryTableExists()},
      {"input_tracking_db_path", context.paths.inputDatabasePath},
      {"input_tracking_db_attached", context.database.hasInputTable("keystroke_events")},
      {"tables", tables},
      {"stream_types", Json::array({"app_usage", "web_usage", "media_usage"})},
      {"metadata_hash_values", Json::array({"direct_observation", "knowledgeC (various hashes)"})}};
}

Json getRangeTotals(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  auto rows = rowsOf(context.database.query(
      kStreamTotals + directObservationFilter("") +
          "\nGROUP BY stream_type\nORDER BY total_seconds DESC",
      {text(range.start), text(range.end), text(range.start), text(range.end)}));
  double total = 0;
  for (const auto& row : rows) total += numberOf(row, "total_seconds");
  if (auto live = liveSessionInRange(range, context)) {
    mergeLiveStreamSeconds(rows, live->session.streamType, live->seconds);
    total += live->seconds;
  }
  return Json{{"range", range.toJson()}, {"total_seconds", total}, {"by_stream", rows}};
}

Json getToday(const Arguments& args, ToolContext& context) {
  const std::int64_t limit = readLimit(args, "limit", 20, 500);
  const DateRange range = parseRangeStart(std::string("today"), std::nullopt, context.calendar());
  const std::vector<SQLValue> bounds = {text(range.start), text(range.end), text(range.start),
                                        text(range.end)};
  auto byStream = rowsOf(context.database.query(
      kStreamTotals + directObservationFilter("") + "\nGROUP BY stream_type", bounds));
  auto appBounds = bounds;
  appBounds.emplace_back(limit);
  auto topApps = rowsOf(context.database.query(
      "SELECT app_name, SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
          directObservationFilter("") + "\nGROUP BY app_name\nORDER BY total_seconds DESC\nLIMIT ?",
      appBounds));
  double total = 0;
  for (const auto& row : byStream) total += numberOf(row, "total_seconds");
  if (auto live = liveSessionInRange(range, context)) {
    mergeLiveStreamSeconds(byStream, live->session.streamType, live->seconds);
    mergeLiveAppSeconds(topApps, live->session.appName, live->seconds);
    total += live->seconds;
  }
  return Json{{"date", range.start},
              {"total_seconds", total},
              {"by_stream", byStream},
              {"top_apps", topApps}};
}

Json getTopApps(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t limit = readLimit(args, "limit", 25, 500);
  const auto streamType = optionalText(args, "stream_type");
  std::string sql =
      "SELECT app_name, SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?";
  std::vector<SQLValue> params = {text(range.start), text(range.end)};
  if (streamType) {
    sql += " AND stream_type = ?";
    params.push_back(text(*streamType));
  }
  sql += directObservationFilter("") + " GROUP BY app_name ORDER BY total_seconds DESC LIMIT ?";
  params.insert(params.end(), {text(range.start), text(range.end), SQLValue(limit)});
  auto apps = rowsOf(context.database.query(sql, params));
  if (!streamType || *streamType == "app_usage") {
    if (auto live = liveSessionInRange(range, context); live && live->session.streamType == "app_usage") {
      mergeLiveAppSeconds(apps, live->session.appName, live->seconds);
    }
  }
  return Json{{"range", range.toJson()},
              {"stream_type", streamType ? Json(*streamType) : Json(nullptr)},
              {"apps", apps}};
}

Json getTopCategories(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t limit = readLimit(args, "limit", 20, 500);
  if (!context.database.categoryTableExists()) {
    return Json{
        {"range", range.toJson()}, {"categories", Json::array()}, {"note", kNoCategoryNote}};
  }
  const Json rows = context.database.query(
      "SELECT COALESCE(m.category, 'Uncategorized') AS category,\n"
      "       SUM(u.duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count,\n"
      "       COUNT(DISTINCT u.app_name) AS app_count\n"
      "FROM usage u\n"
      "LEFT JOIN cat.app_category_map m ON u.app_name = m.app_name\n"
      "WHERE u.start_time >= ? AND u.start_time < ?\n" +
          directObservationFilter("u") +
          "\nGROUP BY category\nORDER BY total_seconds DESC\nLIMIT ?",
      {text(range.start), text(range.end), text(range.start), text(range.end), SQLValue(limit)});
  return Json{{"range", range.toJson()}, {"categories", rows}};
}

Json getStreamUsage(const Arguments& args, ToolContext& context, const std::string& streamType) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t limit = readLimit(args, "limit", 50, 500);
  const Json rows = context.database.query(
      "SELECT app_name, SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE stream_type = ? AND start_time >= ? AND start_time < ?\n" +
          directObservationFilter("") + "\nGROUP BY app_name ORDER BY total_seconds DESC LIMIT ?",
      {text(streamType), text(range.start), text(range.end), text(range.start), text(range.end),
       SQLValue(limit)});
  return Json{{"stream_type", streamType}, {"range", range.toJson()}, {"apps", rows}};
}

Json getSessions(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("1d"));
  const std::int64_t limit = readLimit(args, "limit", 500, 10000);
  std::string sql =
      "SELECT app_name, duration_seconds, start_time, stream_type, device_id, metadata_hash\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?";
  std::vector<SQLValue> params = {text(range.start), text(range.end)};
  if (auto app = optionalAppName(args)) {
    sql += " AND app_name = ?";
    params.push_back(text(resolveAppName(*app, context.database)));
  }
  if (auto streamType = optionalText(args, "stream_type")) {
    sql += " AND stream_type = ?";
    params.push_back(text(*streamType));
  }
  sql += directObservationFilter("") + " ORDER BY start_time DESC LIMIT ?";
  params.insert(params.end(), {text(range.start), text(range.end), SQLValue(limit)});
  const Json rows = context.database.query(sql, params);
  return Json{{"range", range.toJson()}, {"count", rows.size()}, {"sessions", rows}};
}

Json getLongestSessions(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  const std::int64_t limit = readLimit(args, "limit", 20, 500);
  std::string sql =
      "SELECT app_name, duration_seconds, start_time, stream_type\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?";
  std::vector<SQLValue> params = {text(range.start), text(range.end)};
  if (auto streamType = optionalText(args, "stream_type")) {
    sql += " AND stream_type = ?";
    params.push_back(text(*streamType));
  }
  sql += directObservationFilter("") + " ORDER BY duration_seconds DESC LIMIT ?";
  params.insert(params.end(), {text(range.start), text(range.end), SQLValue(limit)});
  return Json{{"range", range.toJson()}, {"sessions", context.database.query(sql, params)}};
}

namespace {

// The hourly and daily distributions differ only in their SELECT and tail.
Json distribution(const Arguments& args, ToolContext& context,
                  const std::optional<std::string>& defaultSince, const std::string& select,
                  const std::string& tail, const char* key) {
  const DateRange range = readRange(args, context, defaultSince);
  std::string sql = select + "FROM usage\nWHERE start_time >= ? AND start_time < ?";
  std::vector<SQLValue> params = {text(range.start), text(range.end)};
  if (auto app = optionalAppName(args)) {
    sql += " AND app_name = ?";
    params.push_back(text(resolveAppName(*app, context.database)));
  }
  sql += directObservationFilter("") + tail;
  params.insert(params.end(), {text(range.start), text(range.end)});
  return Json{{"range", range.toJson()}, {key, context.database.query(sql, params)}};
}

}  // namespace

Json getHourlyDistribution(const Arguments& args, ToolContext& context) {
  return distribution(args, context, std::nullopt,
                      "SELECT CAST(strftime('%H', start_time) AS INTEGER) AS hour,\n"
                      "       SUM(duration_seconds) AS total_seconds,\n"
                      "       COUNT(*) AS session_count\n",
                      " GROUP BY hour ORDER BY hour", "hours");
}

Json getDailyTrend(const Arguments& args, ToolContext& context) {
  return distribution(args, context, std::string("30d"),
                      "SELECT date(start_time) AS day,\n"
                      "       SUM(duration_seconds) AS total_seconds,\n"
                      "       COUNT(*) AS session_count\n",
                      " GROUP BY day ORDER BY day", "days");
}

Json getWeekdayBreakdown(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  Json rows = context.database.query(
      "SELECT CAST(strftime('%w', start_time) AS INTEGER) AS weekday,\n"
      "       SUM(duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count,\n"
      "       COUNT(DISTINCT date(start_time)) AS days_observed\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
          directObservationFilter("") + "\nGROUP BY weekday\nORDER BY weekday",
      {text(range.start), text(range.end), text(range.start), text(range.end)});
  for (auto& row : rows) {
    std::int64_t days = 1;
    if (const auto it = row.find("days_observed"); it != row.end() && it->is_number_integer()) {
      days = std::max<std::int64_t>(1, it->get<std::int64_t>());
    }
    row["average_seconds"] = numberOf(row, "total_seconds") / static_cast<double>(days);
  }
  return Json{
      {"range", range.toJson()}, {"weekday_key", "0=Sunday..6=Saturday"}, {"weekdays", rows}};
}

Json getSessionBuckets(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  auto rows = rowsOf(context.database.query(
      "SELECT\n"
      "  CASE\n"
      "    WHEN duration_seconds < 60 THEN '<1m'\n"
      "    WHEN duration_seconds < 300 THEN '1-5m'\n"
      "    WHEN duration_seconds < 900 THEN '5-15m'\n"
      "    WHEN duration_seconds < 1800 THEN '15-30m'\n"
      "    WHEN duration_seconds < 3600 THEN '30-60m'\n"
      "    ELSE '60m+'\n"
      "  END AS bucket,\n"
      "  COUNT(*) AS session_count,\n"
      "  SUM(duration_seconds) AS total_seconds\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
          directObservationFilter("") + "\nGROUP BY bucket",
      {text(range.start), text(range.end), text(range.start), text(range.end)}));
  sortRowsByListedOrder(rows, "bucket", {"<1m", "1-5m", "5-15m", "15-30m", "30-60m", "60m+"});
  return Json{{"range", range.toJson()}, {"buckets", rows}};
}

Json getFocusBlocks(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const double threshold = numberArgument("min_duration_seconds", &args, 900);
  const std::vector<SQLValue> params = {text(range.start), text(range.end), SQLValue(threshold),
                                        text(range.start), text(range.end)};
  const Json blocks = context.database.query(
      "SELECT date(start_time) AS day, app_name, duration_seconds, start_time, stream_type\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ? AND duration_seconds >= ?\n" +
          directObservationFilter("") + "\nORDER BY start_time",
      params);
  const Json byDay = context.database.query(
      "SELECT date(start_time) AS day,\n"
      "       COUNT(*) AS focus_block_count,\n"
      "       SUM(duration_seconds) AS total_focus_seconds\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ? AND duration_seconds >= ?\n" +
          directObservationFilter("") + "\nGROUP BY day ORDER BY day",
      params);
  return Json{{"range", range.toJson()},
              {"min_duration_seconds", threshold},
              {"by_day", byDay},
              {"blocks", blocks}};
}

Json getAppDetail(const Arguments& args, ToolContext& context) {
  const auto given = optionalAppName(args);
  if (!given) throw HandlerError::missingArgument("app_name");
  const std::string name = resolveAppName(*given, context.database);
  const DateRange range = readRange(args, context, std::string("30d"));
  const std::vector<SQLValue> params = {text(name), text(range.start), text(range.end),
                                        text(range.start), text(range.end)};
  const std::string where =
      "FROM usage\nWHERE app_name = ? AND start_time >= ? AND start_time < ?\n";
  const std::string filter = directObservationFilter("");
  const Json summary = context.database.query(
      "SELECT SUM(duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count,\n"
      "       MIN(start_time) AS first_seen,\n"
      "       MAX(start_time) AS last_seen,\n"
      "       MAX(duration_seconds) AS longest_session\n" +
          where + filter,
      params);
  const Json daily = context.database.query(
      "SELECT date(start_time) AS day, SUM(duration_seconds) AS total_seconds, COUNT(*) AS "
      "session_count\n" +
          where + filter + "\nGROUP BY day ORDER BY day",
      params);
  const Json hourly = context.database.query(
      "SELECT CAST(strftime('%H', start_time) AS INTEGER) AS hour, SUM(duration_seconds) AS "
      "total_seconds\n" +
          where + filter + "\nGROUP BY hour ORDER BY hour",
      params);
  const Json longest =
      context.database.query("SELECT duration_seconds, start_time, stream_type\n" + where + filter +
                                 "\nORDER BY duration_seconds DESC LIMIT 10",
                             params);
  std::string category = "Uncategorized";
  if (context.database.categoryTableExists()) {
    const Json rows = context.database.query(
        "SELECT category FROM cat.app_category_map WHERE app_name = ?", {text(name)});
    if (!rows.empty() && rows[0]["category"].is_string())
      category = rows[0]["category"].get<std::string>();
  }
  return Json{{"app_name", name},           {"category", category},
              {"range", range.toJson()},    {"summary", firstRowOrEmpty(summary)},
              {"daily_trend", daily},       {"hourly_distribution", hourly},
              {"longest_sessions", longest}};
}

Json getContextSwitches(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const Json rows = context.database.query(
      "SELECT date(start_time) AS day, COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ? AND stream_type = 'app_usage'\n" +
          directObservationFilter("") + "\nGROUP BY day ORDER BY day",
      {text(range.start), text(range.end), text(range.start), text(range.end)});
  return Json{
      {"range", range.toJson()},
      {"note", "Each row is one app_usage session; the count is a proxy for context switches."},
      {"by_day", rows}};
}

Json getAppTransitions(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t limit = readLimit(args, "limit", 25, 500);
  const Json rows = context.database.query(
      "WITH ordered AS (\n"
      "  SELECT app_name, start_time,\n"
      "         LAG(app_name) OVER (PARTITION BY date(start_time) ORDER BY start_time) AS "
      "prev_app\n"
      "  FROM usage\n"
      "  WHERE start_time >= ? AND start_time < ? AND stream_type = 'app_usage'\n"
      "  " +
          directObservationFilter("") +
          "\n)\n"
          "SELECT prev_app AS from_app, app_name AS to_app, COUNT(*) AS transition_count\n"
          "FROM ordered\n"
          "WHERE prev_app IS NOT NULL AND prev_app != app_name\n"
          "GROUP BY from_app, to_app\n"
          "ORDER BY transition_count DESC\n"
          "LIMIT ?",
      {text(range.start), text(range.end), text(range.start), text(range.end), SQLValue(limit)});
  return Json{{"range", range.toJson()}, {"transitions", rows}};
}

Json getDevices(const Arguments&, ToolContext& context) {
  return Json{{"devices", context.database.query("SELECT device_id,\n"
                                                 "       COUNT(*) AS session_count,\n"
                                                 "       SUM(duration_seconds) AS total_seconds,\n"
                                                 "       MIN(start_time) AS first_seen,\n"
                                                 "       MAX(start_time) AS last_seen\n"
                                                 "FROM usage\n"
                                                 "WHERE device_id IS NOT NULL\n"
                                                 "GROUP BY device_id\n"
                                                 "ORDER BY total_seconds DESC")}};
}

Json getStreamTypes(const Arguments&, ToolContext& context) {
  return Json{
      {"stream_types", context.database.query("SELECT stream_type,\n"
                                              "       COUNT(*) AS session_count,\n"
                                              "       SUM(duration_seconds) AS total_seconds,\n"
                                              "       MIN(start_time) AS first_seen,\n"
                                              "       MAX(start_time) AS last_seen\n"
                                              "FROM usage\n"
                                              "GROUP BY stream_type\n"
                                              "ORDER BY total_seconds DESC")}};
}

Json getCategoryMappings(const Arguments&, ToolContext& context) {
  if (!context.database.categoryTableExists()) {
    return Json{{"mappings", Json::array()}, {"note", kNoCategoryNote}};
  }
  return Json{
      {"mappings", context.database.query(
                       "SELECT app_name, category FROM cat.app_category_map ORDER BY app_name")}};
}

}  // namespace kelvra::cli::handlers
