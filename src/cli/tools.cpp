#include "cli/tools.h"

#include "cli/handlers.h"

namespace kelvra::cli {
namespace Tools {

Json tool(const std::string& name, const std::string& description,
          const std::vector<Option>& options, const std::vector<std::string>& required) {
  Json properties = Json::object();
  for (const auto& option : options) {
    const char* type = option.kind == Prop::string    ? "string"
                       : option.kind == Prop::integer ? "integer"
                                                      : "number";
    properties[option.name] = Json{{"type", type}, {"description", option.description}};
  }
  Json schema{{"type", "object"}, {"properties", properties}};
  if (!required.empty()) schema["required"] = required;
  return Json{{"name", name}, {"description", description}, {"inputSchema", schema}};
}

Json all() {
  return Json::array({
      tool("get_schema",
           "Describe the kelvra database schema: tables, columns, stream types, and available "
           "metadata values. Call this first to understand what queries are possible.",
           {}, {}),
      tool("get_range_totals",
           "Total screen time seconds grouped by stream_type (app_usage, web_usage, media_usage) "
           "for a date range.",
           {{"since", Prop::string,
             "Date range specifier: '7d', '30d', 'today', 'yesterday', 'this_week', 'this_month', "
             "'this_year', 'all', or ISO date 'yyyy-MM-dd'. Defaults to 7d."},
            {"until", Prop::string, "Optional end date (ISO 'yyyy-MM-dd'). Defaults to now."}},
           {}),
      tool("get_today", "Today's total screen time plus top apps and per-stream breakdown.",
           {{"limit", Prop::integer, "Max number of top apps to return (default 20)."}}, {}),
      tool("get_top_apps",
           "Top apps by total duration for a date range. Returns app_name, total_seconds, "
           "session_count.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max number of apps (default 25, max 500)."},
            {"stream_type", Prop::string, "Optional filter: app_usage | web_usage | media_usage."}},
           {}),
      tool("get_top_categories",
           "Top user-defined categories by total duration. Joins usage with app_category_map "
           "(uncategorized apps are bucketed as 'Uncategorized').",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max categories (default 20)."}},
           {}),
      tool("get_sessions",
           "Raw session rows for a date range, optionally filtered by app name or stream type. "
           "Returns non-aggregated records.",
           {{"since", Prop::string, "Range specifier. Default 1d."},
            {"until", Prop::string, "Optional end date."},
            {"app_name", Prop::string,
             "Optional: filter to a single app. Accepts bundle IDs or human-readable names (e.g. "
             "'World of Warcraft', 'Slack'). Resolved via fuzzy match if no exact bundle ID "
             "exists."},
            {"stream_type", Prop::string, "Optional: app_usage | web_usage | media_usage."},
            {"limit", Prop::integer, "Max rows (default 500, max 10000)."}},
           {}),
      tool("get_hourly_distribution",
           "Screen time grouped by hour of day (0-23) across a date range. Useful for peak-hour "
           "analysis.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"app_name", Prop::string, "Optional: restrict to a single app."}},
           {}),
      tool("get_daily_trend",
           "Per-day totals across a date range. Returns one row per calendar day.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."},
            {"app_name", Prop::string, "Optional: restrict to a single app."}},
           {}),
      tool("get_weekday_breakdown",
           "Average seconds per weekday (0=Sunday..6=Saturday) over a date range, plus number of "
           "days observed.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("get_app_detail",
           "Deep dive on a single app: total seconds, session count, daily trend, hourly "
           "distribution, longest sessions, and category.",
           {{"app_name", Prop::string,
             "Required. App name to look up — bundle ID or human-readable name (e.g. 'World of "
             "Warcraft', 'Slack'). Resolved via fuzzy match if needed."},
            {"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."}},
           {"app_name"}),
      tool("get_web_usage",
           "Web browsing activity (stream_type = 'web_usage') aggregated by app/domain for a date "
           "range.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max rows (default 50)."}},
           {}),
      tool("get_media_usage",
           "Media consumption activity (stream_type = 'media_usage') aggregated by app for a date "
           "range.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max rows (default 50)."}},
           {}),
      tool("get_longest_sessions", "Top N longest individual sessions across a date range.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Default 20."},
            {"stream_type", Prop::string, "Optional filter."}},
           {}),
      tool("get_session_buckets",
           "Distribution of sessions across duration buckets (<1m, 1-5m, 5-15m, 15-30m, 30-60m, "
           "60m+).",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("get_focus_blocks",
           "Sessions at or above a minimum duration threshold, grouped by day. Default threshold "
           "is 15 minutes.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"min_duration_seconds", Prop::number,
             "Minimum session length in seconds (default 900 = 15m)."}},
           {}),
      tool("get_context_switches",
           "Number of app_usage sessions per day — a proxy for context-switch count.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("get_app_transitions",
           "Most common app-to-app transitions (from_app → to_app) using a SQL window function "
           "over ordered sessions.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max transitions (default 25)."}},
           {}),
      tool("get_devices",
           "Distinct device_ids seen in the usage table with session counts and first/last-seen "
           "timestamps.",
           {}, {}),
      tool("get_stream_types",
           "Distinct stream_types present in the database with their total session counts and "
           "seconds.",
           {}, {}),
      tool("get_category_mappings", "All app → category mappings stored in category-mappings.db.",
           {}, {}),
      tool("compare_periods",
           "Compare two date ranges and return totals plus per-app deltas. Useful for 'this week "
           "vs last week' style questions.",
           {{"current_since", Prop::string, "Current range start specifier (e.g. '7d')."},
            {"current_until", Prop::string, "Optional current range end."},
            {"previous_since", Prop::string, "Previous range start specifier."},
            {"previous_until", Prop::string, "Optional previous range end."},
            {"limit", Prop::integer, "Max app deltas returned (default 25)."}},
           {}),
      tool("get_heatmap",
           "Weekday × hour 2D heatmap of screen time. Returns one row per (weekday, hour) pair. "
           "Weekday 0=Sunday..6=Saturday.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."},
            {"app_name", Prop::string, "Optional: restrict to a single app."},
            {"stream_type", Prop::string, "Optional: app_usage | web_usage | media_usage."}},
           {}),
      tool("get_daily_app_breakdown",
           "For each day in a range, the top N apps ranked by duration. One row per (day, app) "
           "pair.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"top_per_day", Prop::integer, "Max apps per day (default 5, max 50)."}},
           {}),
      tool("get_category_trend",
           "Per-day totals grouped by category. Joins usage with app_category_map. Uncategorized "
           "apps bucket as 'Uncategorized'.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("get_first_last_use",
           "For each day in a range: earliest session start and latest session start. Useful for "
           "'when did I start/stop working' questions.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."},
            {"stream_type", Prop::string,
             "Optional: filter by stream_type. Defaults to app_usage."}},
           {}),
      tool("get_active_days",
           "Days in a range with any recorded activity, plus zero-day gaps (calendar days in the "
           "range with nothing tracked).",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("get_time_of_day_split",
           "Screen time bucketed into time-of-day periods: night (<6), morning (6-11), afternoon "
           "(12-16), evening (17-20), late_night (21-23).",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("get_weekend_vs_weekday",
           "Compare weekend (Sat/Sun) vs weekday totals and averages per day.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("get_new_apps",
           "Apps whose earliest session in the entire history falls within the specified range — "
           "i.e. apps making their debut.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max apps (default 25)."}},
           {}),
      tool("get_abandoned_apps",
           "Apps used in the previous period but not in the current period. Current and previous "
           "are two adjacent equal-length ranges.",
           {{"current_since", Prop::string, "Current range start specifier. Default 7d."},
            {"current_until", Prop::string, "Optional current range end."},
            {"previous_since", Prop::string, "Previous range start specifier. Default 14d."},
            {"previous_until", Prop::string,
             "Optional previous range end (defaults to current_since)."},
            {"limit", Prop::integer, "Max apps returned (default 25)."}},
           {}),
      tool("get_usage_streaks",
           "Longest consecutive-day streaks of activity in a range, computed via gaps-and-islands.",
           {{"since", Prop::string, "Range specifier. Default all."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max streaks returned (default 10)."}},
           {}),
      tool("get_pickup_count",
           "Number of 'pickup' sessions — app_usage sessions shorter than a threshold (default "
           "10s). A proxy for phone-unlock / quick-glance behaviour.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"threshold_seconds", Prop::number, "Max duration to count as a pickup (default 10)."}},
           {}),
      tool("get_typical_day",
           "Average hourly distribution across a range: for each hour 0..23, the mean seconds "
           "across observed days.",
           {{"since", Prop::string, "Range specifier. Default 30d."},
            {"until", Prop::string, "Optional end date."},
            {"app_name", Prop::string, "Optional: restrict to a single app."}},
           {}),
      tool("get_metadata_hash_breakdown",
           "Distinct metadata_hash values with session counts and totals. Useful for checking how "
           "much data comes from 'direct_observation' (in-app tracker) vs knowledgeC fallback.",
           {{"since", Prop::string, "Range specifier. Default all."},
            {"until", Prop::string, "Optional end date."}},
           {}),
      tool("raw_query",
           "Run a read-only SQL SELECT against screentime.db. The category-mappings database is "
           "ATTACHed as 'cat' (cat.app_category_map) and the input-tracking database is ATTACHed "
           "as 'inp' (inp.keystroke_events, inp.mouse_events, inp.typed_words, "
           "inp.cursor_heatmap_bins). Only SELECT/WITH/EXPLAIN is permitted and only a single "
           "statement. Use get_schema first to see columns.",
           {{"sql", Prop::string, "SQL SELECT statement. No semicolons allowed."}}, {"sql"}),
      tool("get_cursor_heatmap",
           "Cursor heatmap bins (32-pixel grid) from the opt-in input tracker. Each row is one "
           "bin: screen_id, bin_x, bin_y, samples (sum). Filter by date, screen, or bundle_id. "
           "Empty if input tracking is off.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"screen_id", Prop::integer, "Optional: restrict to a single screen index (0-based)."},
            {"bundle_id", Prop::string, "Optional: restrict to one app bundle ID."}},
           {}),
      tool("get_top_typed_words",
           "Most frequently typed words in a date range, drawn from typed_words. Requires that the "
           "user enabled 'Record actual letters typed' — empty otherwise. Words are pre-filtered "
           "to drop password-shaped tokens.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"bundle_id", Prop::string, "Optional: filter to one app."},
            {"limit", Prop::integer, "Max words (default 50, max 500)."}},
           {}),
      tool("get_top_typed_keys",
           "Most pressed keys (by macOS virtual key code) in a date range. Works regardless of "
           "content capture — just counts. Includes a human-readable label per key code.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max keys (default 50)."}},
           {}),
      tool("get_typing_intensity",
           "Keystrokes per time bucket. Useful for 'when was I most actively typing' analyses.",
           {{"since", Prop::string, "Range specifier. Default 1d."},
            {"until", Prop::string, "Optional end date."},
            {"granularity", Prop::string, "'minute' or 'hour'. Default 'hour'."}},
           {}),
      tool("get_input_event_counts",
           "Aggregate counts of keystrokes and mouse events in a date range, grouped by bundle_id. "
           "Captures total activity intensity per app.",
           {{"since", Prop::string, "Range specifier. Default 7d."},
            {"until", Prop::string, "Optional end date."},
            {"limit", Prop::integer, "Max bundles (default 25)."}},
           {}),
  });
}

}  // namespace Tools

std::string renderResultJSON(const Json& result) {
  return writeJson(result);
}

std::string dispatchTool(const std::string& name, const Arguments& args, ToolContext& context) {
  using namespace handlers;
  static const std::vector<std::pair<std::string, Handler>> table = {
      {"get_schema", getSchema},
      {"get_range_totals", getRangeTotals},
      {"get_today", getToday},
      {"get_top_apps", getTopApps},
      {"get_top_categories", getTopCategories},
      {"get_sessions", getSessions},
      {"get_hourly_distribution", getHourlyDistribution},
      {"get_daily_trend", getDailyTrend},
      {"get_weekday_breakdown", getWeekdayBreakdown},
      {"get_app_detail", getAppDetail},
      {"get_web_usage",
       [](const Arguments& a, ToolContext& c) { return getStreamUsage(a, c, "web_usage"); }},
      {"get_media_usage",
       [](const Arguments& a, ToolContext& c) { return getStreamUsage(a, c, "media_usage"); }},
      {"get_longest_sessions", getLongestSessions},
      {"get_session_buckets", getSessionBuckets},
      {"get_focus_blocks", getFocusBlocks},
      {"get_context_switches", getContextSwitches},
      {"get_app_transitions", getAppTransitions},
      {"get_devices", getDevices},
      {"get_stream_types", getStreamTypes},
      {"get_category_mappings", getCategoryMappings},
      {"compare_periods", comparePeriods},
      {"get_heatmap", getHeatmap},
      {"get_daily_app_breakdown", getDailyAppBreakdown},
      {"get_category_trend", getCategoryTrend},
      {"get_first_last_use", getFirstLastUse},
      {"get_active_days", getActiveDays},
      {"get_time_of_day_split", getTimeOfDaySplit},
      {"get_weekend_vs_weekday", getWeekendVsWeekday},
      {"get_new_apps", getNewApps},
      {"get_abandoned_apps", getAbandonedApps},
      {"get_usage_streaks", getUsageStreaks},
      {"get_pickup_count", getPickupCount},
      {"get_typical_day", getTypicalDay},
      {"get_metadata_hash_breakdown", getMetadataHashBreakdown},
      {"raw_query", rawQuery},
      {"get_cursor_heatmap", getCursorHeatmap},
      {"get_top_typed_words", getTopTypedWords},
      {"get_top_typed_keys", getTopTypedKeys},
      {"get_typing_intensity", getTypingIntensity},
      {"get_input_event_counts", getInputEventCounts},
  };
  for (const auto& [toolName, handler] : table) {
    if (toolName == name) return renderResultJSON(handler(args, context));
  }
  throw HandlerError::unknownCommand(name);
}

}  // namespace kelvra::cli
