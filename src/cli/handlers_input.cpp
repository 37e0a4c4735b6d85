// The raw SQL tool and the input statistics tools.
#include "cli/handlers.h"
#include "cli/usage_conventions.h"

namespace kelvra::cli::handlers {

using namespace usage;

namespace {

// "yyyy-MM-ddTHH:mm:ss" -> "yyyy-MM-dd HH:00"
std::string hourBucket(const std::string& bound) {
  std::string text = bound;
  for (char& c : text) {
    if (c == 'T') c = ' ';
  }
  return text.substr(0, 13) + ":00";
}

std::optional<std::string> nonEmpty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

Json rawQuery(const Arguments& args, ToolContext& context) {
  const auto sql = stringArgument("sql", &args);
  if (!sql || sql->empty()) throw HandlerError::missingArgument("sql");
  const Json rows = context.database.readOnlyQuery(*sql);
  return Json{{"row_count", rows.size()}, {"rows", rows}};
}

Json getCursorHeatmap(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  std::string sql =
      "SELECT screen_id, bin_x, bin_y, SUM(samples) AS samples\n"
      "FROM inp.cursor_heatmap_bins\n"
      "WHERE hour_bucket >= ? AND hour_bucket <= ?";
  std::vector<SQLValue> params = {text(hourBucket(range.start)), text(hourBucket(range.end))};
  if (auto screen = stringArgument("screen_id", &args)) {
    if (auto id = parseDecimalInteger(*screen)) {
      sql += " AND screen_id = ?";
      params.emplace_back(*id);
    }
  }
  if (auto bundle = nonEmpty(stringArgument("bundle_id", &args))) {
    sql += " AND bundle_id = ?";
    params.push_back(text(*bundle));
  }
  sql += " GROUP BY screen_id, bin_x, bin_y";
  return Json{{"range", range.toJson()},
              {"bin_size_pixels", 32},
              {"bins", context.database.query(sql, params)}};
}

Json getTopTypedWords(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t limit = readLimit(args, "limit", 50, 500);
  std::string sql =
      "SELECT word, SUM(count) AS total\n"
      "FROM inp.typed_words\n"
      "WHERE hour_bucket >= ? AND hour_bucket <= ?";
  std::vector<SQLValue> params = {text(hourBucket(range.start)), text(hourBucket(range.end))};
  if (auto bundle = nonEmpty(stringArgument("bundle_id", &args))) {
    sql += " AND bundle_id = ?";
    params.push_back(text(*bundle));
  }
  sql += " GROUP BY word ORDER BY total DESC LIMIT ?";
  params.emplace_back(limit);
  return Json{{"range", range.toJson()}, {"words", context.database.query(sql, params)}};
}

Json getTopTypedKeys(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t limit = readLimit(args, "limit", 50, 500);
  const Json rows = context.database.query(
      "SELECT key_code, COUNT(*) AS count\n"
      "FROM inp.keystroke_events\n"
      "WHERE ts >= ? AND ts <= ? AND key_code >= 0\n"
      "GROUP BY key_code\n"
      "ORDER BY count DESC\n"
      "LIMIT ?",
      {SQLValue(parseISOTimestamp(range.start)), SQLValue(parseISOTimestamp(range.end)),
       SQLValue(limit)});
  return Json{{"range", range.toJson()}, {"keys", rows}};
}

Json getTypingIntensity(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::string("1d"));
  std::string granularity = stringArgument("granularity", &args).value_or("hour");
  for (char& c : granularity) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string bucket =
      granularity == "minute"
          ? "strftime('%Y-%m-%d %H:%M:00', datetime(ts, 'unixepoch', 'localtime'))"
          : "strftime('%Y-%m-%d %H:00:00', datetime(ts, 'unixepoch', 'localtime'))";
  const Json rows = context.database.query(
      "SELECT " + bucket +
          " AS bucket, COUNT(*) AS count\n"
          "FROM inp.keystroke_events\n"
          "WHERE ts >= ? AND ts <= ?\n"
          "GROUP BY bucket\n"
          "ORDER BY bucket",
      {SQLValue(parseISOTimestamp(range.start)), SQLValue(parseISOTimestamp(range.end))});
  return Json{{"range", range.toJson()}, {"granularity", granularity}, {"points", rows}};
}

Json getInputEventCounts(const Arguments& args, ToolContext& context) {
  const DateRange range = readRange(args, context, std::nullopt);
  const std::int64_t limit = readLimit(args, "limit", 25, 500);
  const std::vector<SQLValue> params = {SQLValue(parseISOTimestamp(range.start)),
                                        SQLValue(parseISOTimestamp(range.end)), SQLValue(limit)};
  const Json keystrokes = context.database.query(
      "SELECT COALESCE(bundle_id, '(unknown)') AS bundle_id, COUNT(*) AS keystroke_count\n"
      "FROM inp.keystroke_events\n"
      "WHERE ts >= ? AND ts <= ?\n"
      "GROUP BY bundle_id\n"
      "ORDER BY keystroke_count DESC\n"
      "LIMIT ?",
      params);
  const Json mouse = context.database.query(
      "SELECT COALESCE(bundle_id, '(unknown)') AS bundle_id, COUNT(*) AS mouse_event_count\n"
      "FROM inp.mouse_events\n"
      "WHERE ts >= ? AND ts <= ?\n"
      "GROUP BY bundle_id\n"
      "ORDER BY mouse_event_count DESC\n"
      "LIMIT ?",
      params);
  return Json{{"range", range.toJson()},
              {"by_bundle", {{"keystrokes", keystrokes}, {"mouse_events", mouse}}}};
}

}  // namespace kelvra::cli::handlers
