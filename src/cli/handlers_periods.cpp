// Period comparison, breakdowns, app lifecycle, streaks and day shape.
#include <cmath>
#include <map>
#include <set>

#include "cli/handlers.h"
#include "cli/usage_conventions.h"

namespace kelvra::cli::handlers {

using namespace usage;

namespace {

const char* const kNoCategoryNote = "No category mappings database found.";

// The current range and the previous one, which ends where the current one
// starts unless previous_until says otherwise.
std::pair<DateRange, DateRange> twoRanges(const Arguments& args, ToolContext& context) {
  const DateRange current =
      readRange(args, context, std::string("7d"), "current_since", "current_until");
  DateRange previous =
      readRange(args, context, std::string("14d"), "previous_since", "previous_until");
  if (!stringArgument("previous_until", &args)) previous.end = current.start;
  return {current, previous};
}

std::vector<SQLValue> bounds(const DateRange& range) {
  return {text(range.start), text(range.end), text(range.start), text(range.end)};
}

}  // namespace

Json comparePeriods(const Arguments& args, ToolContext& context) {
  const auto [current, previous] = twoRanges(args, context);
  const std::int64_t limit = std::max<std::int64_t>(1, integerArgument("limit", 25, &args));
  const std::string totals =
      "SELECT SUM(duration_seconds) AS total_seconds, COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
      directObservationFilter("");
  const std::string perApp =
      "SELECT app_name, SUM(duration_seconds) AS total_seconds\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
      directObservationFilter("") + "\nGROUP BY app_name";
  const Json currentTotal = context.database.query(totals, bounds(current));
  const Json previousTotal = context.database.query(totals, bounds(previous));
  const Json currentApps = context.database.query(perApp, bounds(current));
  const Json previousApps = context.database.query(perApp, bounds(previous));

  std::map<std::string, double> previousByApp;
  std::vector<std::string> previousOrder;
  for (const auto& row : previousApps) {
    if (!row["app_name"].is_string()) continue;
    const auto name = row["app_name"].get<std::string>();
    if (previousByApp.emplace(name, numberOf(row, "total_seconds")).second)
      previousOrder.push_back(name);
  }
  std::vector<Json> deltas;
  for (const auto& row : currentApps) {
    if (!row["app_name"].is_string()) continue;
    const auto name = row["app_name"].get<std::string>();
    const double now = numberOf(row, "total_seconds");
    double before = 0;
    if (auto it = previousByApp.find(name); it != previousByApp.end()) {
      before = it->second;
      previousByApp.erase(it);
    }
    deltas.push_back(
        Json{{"app_name", name},
             {"current_seconds", now},
             {"previous_seconds", before},
             {"delta_seconds", now - before},
             {"percent_change", before > 0 ? Json((now - before) / before * 100) : Json(nullptr)}});
  }
  for (const auto& name : previousOrder) {
    const auto it = previousByApp.find(name);
    if (it == previousByApp.end()) continue;
    const double before = it->second;
    // A previous total of 0 has no meaningful percentage.
    deltas.push_back(Json{{"app_name", name},
                          {"current_seconds", 0.0},
                          {"previous_seconds", before},
                          {"delta_seconds", -before},
                          {"percent_change", before > 0 ? Json(-100) : Json(nullptr)}});
  }
  sortRowsByDeltaMagnitude(deltas);
  const auto keep = static_cast<size_t>(std::min<std::int64_t>(limit, 500));
  if (deltas.size() > keep) deltas.resize(keep);
  return Json{{"current_range", current.toJson()},
              {"previous_range", previous.toJson()},
              {"current_total", firstRowOrEmpty(currentTotal)},
              {"previous_total", firstRowOrEmpty(previousTotal)},
              {"app_deltas", deltas}};
}

Json getHeatmap(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  std::string sql =
      "SELECT CAST(strftime('%w', start_time) AS INTEGER) AS weekday,\n"
      "       CAST(strftime('%H', start_time) AS INTEGER) AS hour,\n"
      "       SUM(duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count\n"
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
  sql += directObservationFilter("") + " GROUP BY weekday, hour ORDER BY weekday, hour";
  params.insert(params.end(), {text(range.start), text(range.end)});
  return Json{{"range", range.toJson()},
              {"weekday_key", "0=Sunday..6=Saturday"},
              {"cells", context.database.query(sql, params)}};
}

Json getDailyAppBreakdown(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t topPerDay = readLimit(args, "top_per_day", 5, 50);
  auto params = bounds(range);
  params.emplace_back(topPerDay);
  const Json rows = context.database.query(
      "WITH ranked AS (\n"
      "  SELECT date(start_time) AS day, app_name,\n"
      "         SUM(duration_seconds) AS total_seconds,\n"
      "         COUNT(*) AS session_count,\n"
      "         ROW_NUMBER() OVER (\n"
      "           PARTITION BY date(start_time)\n"
      "           ORDER BY SUM(duration_seconds) DESC\n"
      "         ) AS rank\n"
      "  FROM usage\n"
      "  WHERE start_time >= ? AND start_time < ?\n"
      "  " +
          directObservationFilter("") +
          "\n  GROUP BY day, app_name\n)\n"
          "SELECT day, app_name, total_seconds, session_count, rank\n"
          "FROM ranked\n"
          "WHERE rank <= ?\n"
          "ORDER BY day, rank",
      params);
  return Json{{"range", range.toJson()}, {"top_per_day", topPerDay}, {"rows", rows}};
}

Json getCategoryTrend(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  if (!context.database.categoryTableExists()) {
    return Json{{"range", range.toJson()}, {"rows", Json::array()}, {"note", kNoCategoryNote}};
  }
  const Json rows = context.database.query(
      "SELECT date(u.start_time) AS day,\n"
      "       COALESCE(m.category, 'Uncategorized') AS category,\n"
      "       SUM(u.duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count\n"
      "FROM usage u\n"
      "LEFT JOIN cat.app_category_map m ON u.app_name = m.app_name\n"
      "WHERE u.start_time >= ? AND u.start_time < ?\n" +
          directObservationFilter("u") +
          "\nGROUP BY day, category\nORDER BY day, total_seconds DESC",
      bounds(range));
  return Json{{"range", range.toJson()}, {"rows", rows}};
}

Json getFirstLastUse(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  const std::string streamType = optionalText(args, "stream_type").value_or("app_usage");
  const Json rows = context.database.query(
      "SELECT date(start_time) AS day,\n"
      "       MIN(start_time) AS first_session,\n"
      "       MAX(start_time) AS last_session,\n"
      "       SUM(duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ? AND stream_type = ?\n" +
          directObservationFilter("") + "\nGROUP BY day\nORDER BY day",
      {text(range.start), text(range.end), text(streamType), text(range.start), text(range.end)});
  return Json{{"range", range.toJson()}, {"stream_type", streamType}, {"days", rows}};
}

Json getActiveDays(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  const std::string perDay =
      "SELECT date(start_time) AS day,\n"
      "       SUM(duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
      directObservationFilter("") + "\nGROUP BY day\nHAVING total_seconds > 0\nORDER BY day";
  const Json rows = context.database.query(perDay, bounds(range));
  Json result{{"range", range.toJson()}, {"active_day_count", rows.size()}, {"active_days", rows}};

  const auto firstDay = parseISODate(range.start.substr(0, 10));
  const auto lastDay = parseISODate(range.end.substr(0, 10));
  if (!firstDay || !lastDay) return result;

  // The first day is examined whole, so its activity before the range's
  // start time also keeps it off the zero-day list.
  const DateRange wholeDays{formatLocalTimestamp(*firstDay), range.end};
  std::set<std::string> active;
  for (const auto& row : context.database.query(perDay, bounds(wholeDays))) {
    if (row["day"].is_string()) active.insert(row["day"].get<std::string>());
  }
  Json zeroDays = Json::array();
  double day = *firstDay;
  for (int guard = 0; day < *lastDay && guard < 4'000'000; ++guard) {
    const std::string text = formatLocalTimestamp(day).substr(0, 10);
    if (!active.count(text)) zeroDays.push_back(text);
    // Next local midnight: noon of this day plus a day, truncated to its date.
    const auto nextDay = parseISODate(formatLocalTimestamp(day + 36 * 3600).substr(0, 10));
    if (!nextDay || *nextDay <= day) break;
    day = *nextDay;
  }
  result["zero_day_count"] = zeroDays.size();
  result["zero_days"] = zeroDays;
  return result;
}

Json getNewApps(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  const std::int64_t limit = readLimit(args, "limit", 25, 500);
  const Json rows = context.database.query(
      "SELECT app_name,\n"
      "       MIN(start_time) AS first_seen,\n"
      "       SUM(CASE WHEN start_time >= ? AND start_time < ? THEN duration_seconds ELSE 0 END) "
      "AS "
      "period_total_seconds,\n"
      "       SUM(CASE WHEN start_time >= ? AND start_time < ? THEN 1 ELSE 0 END) AS "
      "period_session_count\n"
      "FROM usage\n"
      "WHERE 1=1\n" +
          directObservationFilter("") +
          "\nGROUP BY app_name\nHAVING first_seen >= ? AND first_seen < ?\nORDER BY "
          "period_total_seconds DESC\nLIMIT ?",
      {text(range.start), text(range.end), text(range.start), text(range.end), text(range.start),
       text(range.end), text(range.start), text(range.end), SQLValue(limit)});
  return Json{{"range", range.toJson()}, {"apps", rows}};
}

Json getAbandonedApps(const Arguments& args, ToolContext& context) {
  const auto [current, previous] = twoRanges(args, context);
  const std::int64_t limit = std::max<std::int64_t>(1, integerArgument("limit", 25, &args));
  const Json previousRows = context.database.query(
      "SELECT app_name,\n"
      "       SUM(duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
          directObservationFilter("") + "\nGROUP BY app_name",
      bounds(previous));
  const Json currentRows = context.database.query(
      "SELECT DISTINCT app_name FROM usage\nWHERE start_time >= ? AND start_time < ?\n" +
          directObservationFilter(""),
      bounds(current));
  std::set<std::string> currentApps;
  for (const auto& row : currentRows) {
    if (row["app_name"].is_string()) currentApps.insert(row["app_name"].get<std::string>());
  }
  std::vector<Json> kept;
  for (const auto& row : previousRows) {
    if (row["app_name"].is_string() && !currentApps.count(row["app_name"].get<std::string>()))
      kept.push_back(row);
  }
  sortRowsByTotalSeconds(kept);
  const auto n = static_cast<size_t>(
      std::min<std::int64_t>({limit, static_cast<std::int64_t>(kept.size()), 500}));
  kept.resize(n);
  return Json{{"current_range", current.toJson()},
              {"previous_range", previous.toJson()},
              {"abandoned_count", n},
              {"apps", kept}};
}

Json getUsageStreaks(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("all"));
  const std::int64_t limit = readLimit(args, "limit", 10, 100);
  auto params = bounds(range);
  params.emplace_back(limit);
  const Json rows = context.database.query(
      "WITH days AS (\n"
      "  SELECT DISTINCT date(start_time) AS day\n"
      "  FROM usage\n"
      "  WHERE start_time >= ? AND start_time < ?\n"
      "  " +
          directObservationFilter("") +
          "\n),\n"
          "numbered AS (\n"
          "  SELECT day,\n"
          "         julianday(day) - ROW_NUMBER() OVER (ORDER BY day) AS grp\n"
          "  FROM days\n"
          ")\n"
          "SELECT MIN(day) AS start_day,\n"
          "       MAX(day) AS end_day,\n"
          "       COUNT(*) AS length\n"
          "FROM numbered\n"
          "GROUP BY grp\n"
          "ORDER BY length DESC, start_day DESC\n"
          "LIMIT ?",
      params);
  return Json{{"range", range.toJson()}, {"streaks", rows}};
}

Json getTimeOfDaySplit(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  auto rows = rowsOf(context.database.query(
      "SELECT\n"
      "  CASE\n"
      "    WHEN CAST(strftime('%H', start_time) AS INTEGER) < 6 THEN 'night'\n"
      "    WHEN CAST(strftime('%H', start_time) AS INTEGER) < 12 THEN 'morning'\n"
      "    WHEN CAST(strftime('%H', start_time) AS INTEGER) < 17 THEN 'afternoon'\n"
      "    WHEN CAST(strftime('%H', start_time) AS INTEGER) < 21 THEN 'evening'\n"
      "    ELSE 'late_night'\n"
      "  END AS period,\n"
      "  SUM(duration_seconds) AS total_seconds,\n"
      "  COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
          directObservationFilter("") + "\nGROUP BY period",
      bounds(range)));
  sortRowsByListedOrder(rows, "period", {"night", "morning", "afternoon", "evening", "late_night"});
  return Json{{"range", range.toJson()},
              {"period_ranges",
               {{"night", "00:00-05:59"},
                {"morning", "06:00-11:59"},
                {"afternoon", "12:00-16:59"},
                {"evening", "17:00-20:59"},
                {"late_night", "21:00-23:59"}}},
              {"periods", rows}};
}

Json getWeekendVsWeekday(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  const Json rows = context.database.query(
      "SELECT\n"
      "  CASE WHEN CAST(strftime('%w', start_time) AS INTEGER) IN (0, 6)\n"
      "       THEN 'weekend' ELSE 'weekday' END AS kind,\n"
      "  SUM(duration_seconds) AS total_seconds,\n"
      "  COUNT(*) AS session_count,\n"
      "  COUNT(DISTINCT date(start_time)) AS days_observed\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n" +
          directObservationFilter("") + "\nGROUP BY kind",
      bounds(range));
  Json groups = Json::array();
  for (const auto& row : rows) groups.push_back(addAverageSecondsPerDay(row));
  return Json{{"range", range.toJson()}, {"groups", groups}};
}

Json getPickupCount(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const double threshold = numberArgument("threshold_seconds", &args, 10);
  const std::vector<SQLValue> params = {text(range.start), text(range.end), SQLValue(threshold),
                                        text(range.start), text(range.end)};
  const std::string where =
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?\n"
      "  AND duration_seconds < ?\n"
      "  AND stream_type = 'app_usage'\n";
  const Json summary = context.database.query(
      "SELECT COUNT(*) AS pickup_count,\n"
      "       AVG(duration_seconds) AS avg_pickup_seconds,\n"
      "       SUM(duration_seconds) AS total_pickup_seconds\n" +
          where + directObservationFilter(""),
      params);
  const Json byDay =
      context.database.query("SELECT date(start_time) AS day, COUNT(*) AS pickup_count\n" + where +
                                 directObservationFilter("") + "\nGROUP BY day\nORDER BY day",
                             params);
  return Json{{"range", range.toJson()},
              {"threshold_seconds", threshold},
              {"summary", firstRowOrEmpty(summary)},
              {"by_day", byDay}};
}

Json getTypicalDay(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("30d"));
  std::optional<std::string> app;
  if (auto given = optionalAppName(args)) app = resolveAppName(*given, context.database);
  const std::string condition = app ? " AND app_name = ?" : "";
  std::vector<SQLValue> params = {text(range.start), text(range.end)};
  if (app) params.push_back(text(*app));
  params.insert(params.end(), {text(range.start), text(range.end)});
  const Json count = context.database.query(
      "SELECT COUNT(DISTINCT date(start_time)) AS n FROM usage WHERE start_time >= ? AND "
      "start_time < ?" +
          condition + directObservationFilter(""),
      params);
  std::int64_t days = 1;
  if (!count.empty() && count[0]["n"].is_number_integer() &&
      count[0]["n"].get<std::int64_t>() >= 2) {
    days = count[0]["n"].get<std::int64_t>();
  }
  Json hours = context.database.query(
      "SELECT CAST(strftime('%H', start_time) AS INTEGER) AS hour,\n"
      "       SUM(duration_seconds) AS total_seconds,\n"
      "       COUNT(*) AS session_count\n"
      "FROM usage\n"
      "WHERE start_time >= ? AND start_time < ?" +
          condition + "\n" + directObservationFilter("") + "\nGROUP BY hour\nORDER BY hour",
      params);
  for (auto& row : hours)
    row["average_seconds"] = numberOf(row, "total_seconds") / static_cast<double>(days);
  return Json{{"range", range.toJson()},
              {"app_name", app ? Json(*app) : Json(nullptr)},
              {"days_observed", days},
              {"hours", hours}};
}

Json getMetadataHashBreakdown(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("all"));
  return Json{{"range", range.toJson()},
              {"sources",
               context.database.query("SELECT COALESCE(metadata_hash, '(null)') AS metadata_hash,\n"
                                      "       COUNT(*) AS session_count,\n"
                                      "       SUM(duration_seconds) AS total_seconds,\n"
                                      "       MIN(start_time) AS first_seen,\n"
                                      "       MAX(start_time) AS last_seen\n"
                                      "FROM usage\n"
                                      "WHERE start_time >= ? AND start_time < ?\n"
                                      "GROUP BY metadata_hash\n"
                                      "ORDER BY total_seconds DESC",
                                      {text(range.start), text(range.end)})}};
}

}  // namespace kelvra::cli::handlers
