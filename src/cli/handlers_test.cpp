// Every tool against the fixture databases: golden answers for the whole
// JSON text, plus hand-computed figures for the behaviours that matter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "base/process_identity.h"
#include "cli/cli_test_support.h"
#include "cli/json_writer.h"
#include "tests/support/golden.h"

namespace kelvra::cli {
namespace {

using testing::FixtureWorld;

// Terminal in front since 15:00, half an hour before the pinned clock.
constexpr const char* kLiveTerminal =
    R"({"app_name":"com.apple.Terminal","start_timestamp":1715785200,"stream_type":"app_usage"})";

struct GoldenCase {
  const char* golden;
  std::vector<std::string> arguments;
};

const std::vector<GoldenCase> kGoldenCases = {
    {"get_schema", {"schema"}},
    {"get_range_totals", {"range-totals"}},
    {"get_today", {"today"}},
    {"get_today_limit_1", {"today", "--limit", "1"}},
    {"get_top_apps", {"top-apps"}},
    {"get_top_apps_web", {"top-apps", "--stream-type", "web_usage"}},
    {"get_top_categories", {"top-categories"}},
    {"get_sessions", {"sessions"}},
    {"get_sessions_app", {"sessions", "--since", "30d", "--app-name", "Slack Mac"}},
    {"get_hourly_distribution", {"hourly-distribution"}},
    {"get_daily_trend", {"daily-trend"}},
    {"get_weekday_breakdown", {"weekday-breakdown"}},
    {"get_app_detail", {"app-detail", "--app-name", "vscode"}},
    {"get_web_usage", {"web-usage"}},
    {"get_media_usage", {"media-usage"}},
    {"get_longest_sessions", {"longest-sessions", "--limit", "3"}},
    {"get_session_buckets", {"session-buckets"}},
    {"get_focus_blocks", {"focus-blocks", "--min-duration-seconds", "1800"}},
    {"get_context_switches", {"context-switches"}},
    {"get_app_transitions", {"app-transitions"}},
    {"get_devices", {"devices"}},
    {"get_stream_types", {"stream-types"}},
    {"get_category_mappings", {"category-mappings"}},
    {"compare_periods", {"compare-periods"}},
    {"get_heatmap", {"heatmap"}},
    {"get_daily_app_breakdown", {"daily-app-breakdown", "--top-per-day", "2"}},
    {"get_category_trend", {"category-trend"}},
    {"get_first_last_use", {"first-last-use"}},
    {"get_active_days", {"active-days", "--since", "2024-05-09"}},
    {"get_time_of_day_split", {"time-of-day-split"}},
    {"get_weekend_vs_weekday", {"weekend-vs-weekday"}},
    {"get_new_apps", {"new-apps", "--since", "7d"}},
    {"get_abandoned_apps", {"abandoned-apps"}},
    {"get_usage_streaks", {"usage-streaks"}},
    {"get_pickup_count", {"pickup-count"}},
    {"get_typical_day", {"typical-day"}},
    {"get_metadata_hash_breakdown", {"metadata-hash-breakdown"}},
    {"raw_query",
     {"sql", "SELECT app_name, category FROM cat.app_category_map ORDER BY app_name;"}},
    {"get_cursor_heatmap", {"cursor-heatmap"}},
    {"get_top_typed_words", {"top-typed-words"}},
    {"get_top_typed_keys", {"top-typed-keys"}},
    {"get_typing_intensity", {"typing-intensity", "--granularity", "MINUTE"}},
    {"get_input_event_counts", {"input-event-counts"}},
};

TEST(CliHandlers, EveryToolMatchesItsGoldenAnswer) {
  FixtureWorld world;
  world.writeCurrentSession(kLiveTerminal);
  for (const auto& testCase : kGoldenCases) {
    SCOPED_TRACE(testCase.golden);
    const auto result = world.run(testCase.arguments);
    EXPECT_EQ(result.status, 0) << result.standardError;
    // The data folder is a fresh temporary one; the golden files name it DATA.
    std::string output = result.standardOutput;
    const std::string folder = writeJson(Json(world.dataDir().string()));
    const std::string escaped = folder.substr(1, folder.size() - 2);
    for (size_t at; (at = output.find(escaped)) != std::string::npos;)
      output.replace(at, escaped.size(), "DATA");
    EXPECT_TRUE(kelvra::testing::matchesGolden(
        output, testing::fixtureDir() / "golden" / (std::string(testCase.golden) + ".json")));
  }
}

Json answer(const FixtureWorld& world, const std::vector<std::string>& arguments) {
  const auto result = world.run(arguments);
  EXPECT_EQ(result.status, 0) << result.standardError;
  return Json::parse(result.standardOutput);
}

TEST(CliHandlers, TodayCountsOneOfTwoSourcesAndTheLiveSession) {
  FixtureWorld world;
  world.writeCurrentSession(kLiveTerminal);
  const Json today = answer(world, {"today"});
  // Stored: app 1800+600+300+5+9.5 (the imported Slack twin is dropped),
  // web 900, media 1200; live Terminal adds 1800 s.
  EXPECT_EQ(today["total_seconds"].get<double>(), 4814.5 + 1800);
  EXPECT_EQ(today["date"], "2024-05-15T00:00:00");
  ASSERT_EQ(today["top_apps"].size(), 5u);
  EXPECT_EQ(today["top_apps"][0]["app_name"], "com.apple.Safari");
  EXPECT_EQ(today["top_apps"][0]["total_seconds"].get<double>(), 2100);
  EXPECT_EQ(today["top_apps"][1]["app_name"], "com.apple.Terminal");
  EXPECT_EQ(today["top_apps"][1]["total_seconds"].get<double>(), 1814.5);
  EXPECT_EQ(today["top_apps"][1]["session_count"], 2);

  // Limit 1: the running app not among the leaders is appended and sorted in.
  const Json limited = answer(world, {"today", "--limit", "1"});
  ASSERT_EQ(limited["top_apps"].size(), 2u);
  EXPECT_EQ(limited["top_apps"][1]["app_name"], "com.apple.Terminal");
}

TEST(CliHandlers, LiveSessionCountsOnlyWhileItsWriterRuns) {
  FixtureWorld world;
  // A file left by a process that never held the lock, one whose writer
  // runs, and the same file once that writer is gone (kill -9, a crash).
  for (const bool writerRunning : {false, true, false}) {
    world.writeCurrentSession(kLiveTerminal, writerRunning);
    const double live = writerRunning ? 1800 : 0;
    EXPECT_EQ(answer(world, {"today"})["total_seconds"].get<double>(), 4814.5 + live)
        << writerRunning;
    EXPECT_NEAR(answer(world, {"range-totals"})["total_seconds"].get<double>(), 22944.4 + live,
                1e-9)
        << writerRunning;
  }
}

// The lock says whether an application runs, the file whether it is the
// one that wrote it: a dead run's file counts under nobody's lock, and so
// does one naming a live process that is not the application (a pid alone,
// without its start tick, names whatever runs under that number now).
TEST(CliHandlers, LiveSessionCountsOnlyWhenItsOwnWriterIsAlive) {
  const std::string session = R"("app_name":"com.apple.Terminal","start_timestamp":1715785200)";
  const std::string boot = R"(,"boot_id":")" + currentBootId() + R"(")";
  // A pid no process can have (above any pid_max).
  const std::string deadWriter = "{" + session + R"(,"pid":2147483632})";
  // This test's parent, running another program.
  const std::string parentNoTick =
      "{" + session + R"(,"pid":)" + std::to_string(::getppid()) + boot + "}";
  const std::string parentAtItsTick = "{" + session + R"(,"pid":)" + std::to_string(::getppid()) +
                                      boot + R"(,"process_start":)" +
                                      std::to_string(processStartTicks(::getppid())) + "}";
  const std::string selfNoTick =
      "{" + session + R"(,"pid":)" + std::to_string(::getpid()) + boot + "}";
  struct Case {
    const char* name;
    bool lockHeld;
    bool lockUnusable;  // a folder at instance.lock: no application could lock it
    std::string file;   // empty: written by this process, the application
    double live;
  };
  const Case cases[] = {
      {"held, its writer alive", true, false, "", 1800},
      {"held, by something else than the dead writer", true, false, deadWriter, 0},
      {"held, the file naming a live pid without its start tick", true, false, parentNoTick, 0},
      {"held, the file naming a live process of another program", true, false, parentAtItsTick, 0},
      {"held, the application's own pid without its start tick", true, false, selfNoTick, 0},
      {"nobody holds it, the writer alive", false, false, "", 0},
      {"unusable, the writer alive", false, true, "", 1800},
      {"unusable, the writer gone", false, true, deadWriter, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureWorld world;
    if (c.lockUnusable) std::filesystem::create_directories(world.file("instance.lock"));
    world.writeCurrentSession(c.file.empty() ? std::string(kLiveTerminal) : c.file, c.lockHeld);
    EXPECT_EQ(answer(world, {"today"})["total_seconds"].get<double>(), 4814.5 + c.live);
  }
}

// The application writes the live session's start on the monotonic clock
// too: what that clock grew is what it will store, so a step of the wall
// clock since the start counts neither way, and the later reading places
// the session, on the day it lies in. A file without it counts on the wall
// clock. Either way it never counts more than its wall span or its writer's
// life, and a monotonic start before the writer began is no reading of it.
TEST(CliHandlers, LiveSessionLastsWhatTheMonotonicClockGrewWithinItsWriter) {
  constexpr double now = testing::kFixedNow;
  constexpr double monotonic = testing::kFixedMonotonic;
  constexpr double hour = 3600;
  // 2024-05-15T00:20:07 and 23:20:07, minutes into and before a day's end.
  constexpr double justAfterMidnight = 1715732407;
  constexpr double beforeMidnight = justAfterMidnight + 23 * hour;
  struct Case {
    const char* name;
    double start;                          // start_timestamp
    std::optional<double> startMonotonic;  // start_monotonic
    double live;
    double at = testing::kFixedNow;
    // last_seen_timestamp and last_seen_monotonic
    std::optional<std::pair<double, double>> lastSeen = std::nullopt;
    double writerLife = 86400;
  };
  const Case cases[] = {
      {"the wall clock set an hour forward since", now - 5400, monotonic - 1800, 1800},
      {"the wall clock set an hour back since", now + 1800, monotonic - 1800, 1800},
      {"no monotonic start", now - 1800, std::nullopt, 1800},
      {"a monotonic start ahead of the clock", now - 1800, monotonic + 60, 0},
      // Set forward past midnight 5 s ago: the session lies in today.
      {"set an hour forward across midnight", justAfterMidnight - 3605, monotonic - 5, 5, justAfterMidnight,
       std::pair{justAfterMidnight - 3605, monotonic - 5}},
      {"set an hour back across midnight", beforeMidnight + 3595, monotonic - 5, 5, beforeMidnight,
       std::pair{beforeMidnight + 3595, monotonic - 5}},
      {"a monotonic start before its writer began", now - 10, 0, 10, now, std::nullopt, hour},
      {"a start before its writer began", now - 2 * hour, std::nullopt, hour, now, std::nullopt, hour},
      // The writer marked itself since, its clocks agreeing: no step to move
      // the start, which bounds the count.
      {"a monotonic start longer ago than its wall span", now - 10, monotonic - hour, 10, now,
       std::pair{now - 5, monotonic - 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureWorld world;
    world.now = c.at;
    world.writerLife = c.writerLife;
    Json file = {{"app_name", "new.app"}, {"start_timestamp", c.start}};
    if (c.startMonotonic) file["start_monotonic"] = *c.startMonotonic;
    if (c.lastSeen) {
      file["last_seen_timestamp"] = c.lastSeen->first;
      file["last_seen_monotonic"] = c.lastSeen->second;
    }
    world.writeCurrentSession(file.dump());
    const Json today = answer(world, {"today"});
    EXPECT_EQ(today["total_seconds"].get<double>(), 4814.5 + c.live);
    const auto& top = today["top_apps"];
    const auto live = std::find_if(top.begin(), top.end(),
                                   [](const Json& row) { return row["app_name"] == "new.app"; });
    EXPECT_EQ(live == top.end() ? 0.0 : (*live)["total_seconds"].get<double>(), c.live);
  }
}

// A start ahead of the clock (a clock set back) counts 0 s, the same in the
// total, the streams and the apps; never a negative figure.
TEST(CliHandlers, LiveSessionStartingAheadOfTheClockCountsNothing) {
  for (const double ahead : {3600.0, 300.0 * 86400}) {
    SCOPED_TRACE(ahead);
    FixtureWorld world;
    world.writeCurrentSession(R"({"app_name":"new.app","start_timestamp":)" +
                              std::to_string(static_cast<std::int64_t>(testing::kFixedNow + ahead)) + "}");
    const Json today = answer(world, {"today"});
    EXPECT_EQ(today["total_seconds"].get<double>(), 4814.5);
    double streams = 0;
    for (const auto& row : today["by_stream"]) streams += row["total_seconds"].get<double>();
    EXPECT_EQ(streams, 4814.5);
    for (const auto& row : today["top_apps"]) EXPECT_GE(row["total_seconds"].get<double>(), 0) << row.dump();
    for (const auto& row : answer(world, {"top-apps"})["apps"])
      EXPECT_GE(row["total_seconds"].get<double>(), 0) << row.dump();
    EXPECT_NEAR(answer(world, {"range-totals"})["total_seconds"].get<double>(), 22944.4, 1e-9);
  }
}

TEST(CliHandlers, LiveSessionIsLeftOutWhenStartedBeforeTheRangeOrBroken) {
  FixtureWorld world;
  // Started 23:50 yesterday: not clipped into today, not merged at all.
  world.writeCurrentSession(R"({"app_name":"com.apple.Terminal","start_timestamp":1715730600})");
  EXPECT_EQ(answer(world, {"today"})["total_seconds"].get<double>(), 4814.5);
  for (const char* broken : {R"({"app_name":"x","start_timestamp":0})",
                             R"({"app_name":5,"start_timestamp":1715785200})", "not json", "[]"}) {
    world.writeCurrentSession(broken);
    EXPECT_EQ(answer(world, {"today"})["total_seconds"].get<double>(), 4814.5) << broken;
  }
  // Without stream_type the session counts as app usage; a range in the
  // past never merges it.
  world.writeCurrentSession(R"({"app_name":"new.app","start_timestamp":1715785200})");
  const Json totals = answer(world, {"range-totals"});
  EXPECT_NEAR(totals["total_seconds"].get<double>(),
              4814.5 + 3600 + 7200 + 10 + 59.9 + 1800 + 60 + 5400 + 0 + 1800, 1e-9);
  EXPECT_EQ(answer(world, {"range-totals", "--since", "2024-05-13", "--until",
                           "2024-05-14"})["total_seconds"]
                .get<double>(),
            1860);
}

TEST(CliHandlers, TopKeysLeaveOutPressesThatKeptNoKey) {
  FixtureWorld world;
  // Activity-level presses store -1: counted as typing, never as a key.
  std::string script;
  for (int i = 0; i < 40; ++i) {
    script += "INSERT INTO keystroke_events (ts, key_code) VALUES (1715760000, -1);\n";
  }
  testing::buildDatabase(world.file("input-tracking.db"), script);
  const Json keys =
      answer(world, {"top-typed-keys", "--since", "2024-05-01", "--until", "2024-06-01"});
  ASSERT_FALSE(keys["keys"].empty());
  for (const auto& key : keys["keys"]) EXPECT_GE(key["key_code"].get<int>(), 0) << key.dump();
}

TEST(CliHandlers, RangeBoundsAreStartInclusiveEndExclusive) {
  FixtureWorld world;
  const Json sessions = answer(
      world, {"sessions", "--since", "2024-05-13T05:59:59", "--until", "2024-05-13T06:00:00"});
  ASSERT_EQ(sessions["count"], 1);
  EXPECT_EQ(sessions["sessions"][0]["start_time"], "2024-05-13T05:59:59");
}

TEST(CliHandlers, ComparePeriodsHandlesNewAndVanishedApps) {
  FixtureWorld world;
  const Json result = answer(world, {"compare-periods"});
  EXPECT_EQ(result["previous_range"]["end"], result["current_range"]["start"]);
  for (const auto& delta : result["app_deltas"]) {
    if (delta["app_name"] == "com.old.App") {
      EXPECT_EQ(delta["percent_change"], -100);
      EXPECT_EQ(delta["delta_seconds"].get<double>(), -1200);
    }
    if (delta["app_name"] == "com.microsoft.VSCode") {
      EXPECT_TRUE(delta["percent_change"].is_null());
    }
    if (delta["app_name"] == "com.apple.Safari") {
      // 5770 now against 1000 before.
      EXPECT_DOUBLE_EQ(delta["percent_change"].get<double>(), 477);
    }
  }
  // An app whose previous total is exactly 0 has no percentage, either way.
  const Json zero =
      answer(world, {"compare-periods", "--current-since", "2024-05-11", "--previous-since",
                     "2024-05-10", "--previous-until", "2024-05-11"});
  bool sawNotes = false;
  for (const auto& delta : zero["app_deltas"]) {
    if (delta["app_name"] == "com.apple.Notes") {
      sawNotes = true;
      EXPECT_TRUE(delta["percent_change"].is_null());
    }
  }
  EXPECT_TRUE(sawNotes);
  const Json empty =
      answer(world, {"compare-periods", "--current-since", "2030-01-01", "--previous-since",
                     "2029-01-01", "--previous-until", "2029-01-02", "--limit", "0"});
  EXPECT_TRUE(empty["current_total"]["total_seconds"].is_null());
  EXPECT_EQ(empty["current_total"]["session_count"], 0);
  EXPECT_TRUE(empty["app_deltas"].empty());
}

TEST(CliHandlers, ActiveDaysNeverListsADayWithActivityAsZero) {
  FixtureWorld world;
  world.now = 1715787000 + 5 * 86400;  // 2024-05-20T15:30
  // Steam played at 20:00 on the 11th, before the range's start time but on
  // its first day: that day is not idle. The 0-second Notes session on the
  // 10th is no activity.
  const Json days = answer(world, {"active-days", "--since", "2024-05-11T21:00:00"});
  for (const auto& day : days["zero_days"]) EXPECT_NE(day, "2024-05-11");
  EXPECT_EQ(days["active_day_count"], 3);  // 13th, 14th, 15th
  EXPECT_EQ(days["zero_days"], Json::array({"2024-05-12", "2024-05-16", "2024-05-17", "2024-05-18",
                                            "2024-05-19", "2024-05-20"}));
}

TEST(CliHandlers, BlankAppNameIsAbsentOrMissingAndPatternsAreLiteral) {
  FixtureWorld world;
  EXPECT_EQ(answer(world, {"sessions", "--since", "all", "--app-name", "  "})["count"], 18);
  EXPECT_TRUE(answer(world, {"typical-day", "--app-name", ""})["app_name"].is_null());
  for (const char* blank : {"", "   "}) {
    const auto result = world.run({"app-detail", "--app-name", blank});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError,
              "Error: Missing required argument: app_name\nRun `kelvra help` for usage.\n");
  }
  // "%" and "_" match themselves only, never every app.
  for (const char* wildcard : {"%", "_", "com_apple", "\\"}) {
    EXPECT_EQ(answer(world, {"sessions", "--since", "all", "--app-name", wildcard})["count"], 0)
        << wildcard;
  }
  // Loose names find the app with the most time among the matches.
  EXPECT_EQ(answer(world, {"app-detail", "--app-name", "apple"})["app_name"], "com.apple.Safari");
  EXPECT_EQ(
      answer(world, {"app-detail", "--app-name", "nothing-like-it"})["summary"]["session_count"],
      0);
}

TEST(CliHandlers, UnserialisableResultIsAFailure) {
  FixtureWorld world;
  for (const char* value : {"inf", "nan", "-inf"}) {
    const auto result = world.run({"focus-blocks", "--min_duration_seconds", value});
    EXPECT_EQ(result.status, 1) << value;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError,
              "Error: Failed to serialize result\nRun `kelvra help` for usage.\n");
  }
  EXPECT_EQ(world.run({"pickup-count", "--threshold-seconds", "1e400"}).status, 1);
}

TEST(CliHandlers, SideDatabasesMissing) {
  FixtureWorld world({.categories = false, .input = false});
  const Json schema = answer(world, {"schema"});
  EXPECT_FALSE(schema["category_db_attached"].get<bool>());
  EXPECT_FALSE(schema["input_tracking_db_attached"].get<bool>());
  EXPECT_EQ(schema["tables"].size(), 6u);
  for (const char* tool : {"top-categories", "category-mappings", "category-trend"}) {
    EXPECT_EQ(answer(world, {tool})["note"], "No category mappings database found.") << tool;
  }
  EXPECT_EQ(answer(world, {"app-detail", "--app-name", "com.apple.Safari"})["category"],
            "Uncategorized");
  for (const char* tool : {"cursor-heatmap", "top-typed-words", "top-typed-keys",
                           "typing-intensity", "input-event-counts"}) {
    const auto result = world.run({tool});
    EXPECT_EQ(result.status, 1) << tool;
    EXPECT_NE(result.standardError.find("Error: SQL prepare failed: no such table: inp."),
              std::string::npos)
        << result.standardError;
  }
}

TEST(CliHandlers, InputToolOptions) {
  FixtureWorld world;
  for (const char* id : {"1", "+1"}) {
    const Json bins = answer(world, {"cursor-heatmap", "--screen-id", id});
    ASSERT_EQ(bins["bins"].size(), 1u) << id;
    EXPECT_EQ(bins["bins"][0]["samples"], 7);
  }
  for (const char* id : {"one", "1.5", ""}) {
    EXPECT_EQ(answer(world, {"cursor-heatmap", "--screen-id=" + std::string(id)})["bins"].size(),
              2u)
        << id;
  }
  const Json day = answer(world, {"typing-intensity", "--granularity", "day"});
  EXPECT_EQ(day["granularity"], "day");
  EXPECT_EQ(day["points"][0]["bucket"], "2024-05-15 10:00:00");
  EXPECT_EQ(day["points"][0]["count"], 3);
  // The end bound is inclusive for the raw input tables.
  EXPECT_EQ(day["points"].back()["bucket"], "2024-05-16 00:00:00");
  EXPECT_EQ(answer(world, {"top-typed-words", "--limit", "0"})["words"].size(), 1u);
}

}  // namespace
}  // namespace kelvra::cli
