#include "tracking/screen_time_snapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <sys/stat.h>

#include "base/log.h"
#include "tests/support/temp_dir.h"
#include "tracking/local_time.h"

namespace kelvra {
namespace {

using kelvra::testing::TempDir;
using kelvra::testing::permissionsOf;
using kelvra::testing::readFile;
using kelvra::testing::ScopedEnv;

Clock::TimePoint at(const char* dayKey, int hour, int minute = 0) {
  return *local_time::parseDayKey(dayKey) + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

class FakeSource final : public SnapshotDataSource {
 public:
  bool servesRollups() const override { return rollups; }
  std::vector<SnapshotRollupRow> fetchSnapshotRollupRows(Clock::TimePoint, Clock::TimePoint) override {
    ++rollupCalls;
    if (rollupError) throw std::runtime_error("Usage hourly rollups are not ready.");
    return rows;
  }
  std::vector<SnapshotRawSession> fetchRawSessions(Clock::TimePoint, Clock::TimePoint) override {
    ++rawCalls;
    if (rawError) throw std::runtime_error("SQLite error for /x/screentime.db: disk I/O error");
    return sessions;
  }
  bool rollups = true;
  bool rollupError = false;
  bool rawError = false;
  int rollupCalls = 0;
  int rawCalls = 0;
  std::vector<SnapshotRollupRow> rows;
  std::vector<SnapshotRawSession> sessions;
};

SnapshotInputs inputsAt(Clock::TimePoint now) {
  SnapshotInputs inputs;
  inputs.now = now;
  inputs.device = {"dev-id", "host", "Linux PC", DeviceInfo::Platform::Linux, "Debian 12"};
  inputs.snapshotFile = "/home/u/.local/share/kelvra/screen-time-snapshot.json";
  inputs.canonicalDatabasePath = "/home/u/.local/share/kelvra/screentime.db";
  return inputs;
}

const ScreenTimeSnapshot::Day& dayOf(const ScreenTimeSnapshot& snapshot, const std::string& date) {
  for (const auto& day : snapshot.days) {
    if (day.date == date) return day;
  }
  throw std::runtime_error("no day " + date);
}

TEST(ScreenTimeSnapshot, EmptyHistoryListsEveryDay) {
  FakeSource source;
  const auto snapshot = buildScreenTimeSnapshot(inputsAt(at("2025-03-01", 8, 15)), source);
  ASSERT_EQ(snapshot.days.size(), 365u);
  EXPECT_EQ(snapshot.days.front().date, "2024-03-02");
  EXPECT_EQ(snapshot.days.back().date, "2025-03-01");
  EXPECT_EQ(snapshot.range.startDate, at("2024-03-02", 0));
  for (const auto& day : snapshot.days) {
    EXPECT_EQ(day.totalSeconds, 0);
    EXPECT_EQ(day.sessionCount, 0);
    EXPECT_TRUE(day.apps.empty());
    ASSERT_EQ(day.hours.size(), 24u);
  }
}

TEST(ScreenTimeSnapshot, RollupRowsIncludingContinuationHours) {
  FakeSource source;
  source.rows = {
      {"2025-03-01", 10, "code", 1800, 1},
      {"2025-03-01", 11, "code", 3600, 0},  // the session's second hour
      {"2025-03-01", 11, "Alpha", 100, 1},
      {"2025-03-01", 12, "beta", 100, 1},
      {"2025-03-01", 13, "zero", 0, 1},
      {"2024-03-01", 9, "old", 50, 1},   // before the range
      {"2025-03-02", 9, "future", 50, 1},  // after today
      {"2025-03", 9, "short", 50, 1},
      {"2025-03-01-01", 9, "long", 50, 1},
      {"2025-x-01", 9, "text", 50, 1},
  };
  const auto snapshot = buildScreenTimeSnapshot(inputsAt(at("2025-03-01", 20)), source);
  const auto& day = dayOf(snapshot, "2025-03-01");
  EXPECT_DOUBLE_EQ(day.totalSeconds, 5600);
  EXPECT_EQ(day.sessionCount, 3);
  ASSERT_EQ(day.apps.size(), 3u);
  EXPECT_EQ(day.apps[0].appName, "code");
  EXPECT_DOUBLE_EQ(day.apps[0].totalSeconds, 5400);
  EXPECT_EQ(day.apps[0].sessionCount, 1);
  EXPECT_EQ(day.apps[1].appName, "Alpha");  // equal seconds: names ignoring case
  EXPECT_EQ(day.apps[2].appName, "beta");
  EXPECT_DOUBLE_EQ(day.hours[11].totalSeconds, 3700);
  EXPECT_EQ(source.rawCalls, 0);
  int totalDays = 0;
  for (const auto& d : snapshot.days) totalDays += d.sessionCount > 0;
  EXPECT_EQ(totalDays, 1);
}

TEST(ScreenTimeSnapshot, RawSessionsWhenRollupsFailOrDoNotExist) {
  for (const bool rollups : {true, false}) {
    FakeSource source;
    source.rollups = rollups;
    source.rollupError = true;
    source.sessions = {{"code", at("2025-02-28", 23, 30), 7200}, {"code", at("2025-03-01", 10, 30), 5400},
                       {"none", at("2025-03-01", 11), 0}};
    const auto snapshot = buildScreenTimeSnapshot(inputsAt(at("2025-03-01", 20)), source);
    EXPECT_EQ(source.rollupCalls, rollups ? 1 : 0);
    EXPECT_EQ(source.rawCalls, 1);
    // A session is never split across hours or days.
    EXPECT_DOUBLE_EQ(dayOf(snapshot, "2025-02-28").hours[23].totalSeconds, 7200);
    const auto& day = dayOf(snapshot, "2025-03-01");
    EXPECT_DOUBLE_EQ(day.hours[10].totalSeconds, 5400);
    EXPECT_EQ(day.sessionCount, 1);
  }
}

TEST(ScreenTimeSnapshot, AddsTheRunningSession) {
  FakeSource source;
  auto inputs = inputsAt(at("2025-03-01", 0, 10));
  inputs.tracker = {"firefox-esr", at("2025-02-28", 23, 50), false, true, 1200};
  auto snapshot = buildScreenTimeSnapshot(inputs, source);
  const auto& yesterday = dayOf(snapshot, "2025-02-28");
  EXPECT_DOUBLE_EQ(yesterday.hours[23].totalSeconds, 1200);
  EXPECT_EQ(yesterday.sessionCount, 1);

  struct Case {
    const char* name;
    CurrentAppSnapshot tracker;
  };
  const Clock::TimePoint now = inputs.now;
  const Case ignored[] = {
      {"too short", {"code", now - std::chrono::milliseconds(1500), false, true, 1.5}},
      {"paused", {"code", now - std::chrono::hours(1), false, false, 3600}},
      {"no app", {std::nullopt, now - std::chrono::hours(1), false, true, 3600}},
  };
  for (const auto& c : ignored) {
    inputs.tracker = c.tracker;
    snapshot = buildScreenTimeSnapshot(inputs, source);
    double total = 0;
    for (const auto& day : snapshot.days) total += day.totalSeconds;
    EXPECT_EQ(total, 0) << c.name;
  }

  // The wall clock stepped inside the session: the length is the tracker's,
  // whichever way the step went; the start only places it.
  for (const auto step : {std::chrono::hours(1), -std::chrono::hours(1)}) {
    inputs.now = at("2025-03-01", 12);
    inputs.tracker = {"code", at("2025-03-01", 11, 59) + step, false, true, 60};
    snapshot = buildScreenTimeSnapshot(inputs, source);
    EXPECT_DOUBLE_EQ(dayOf(snapshot, "2025-03-01").totalSeconds, 60);
  }
}

TEST(ScreenTimeSnapshot, FileKeysAndEncoding) {
  FakeSource source;
  source.rows = {{"2025-03-01", 8, "org.gnome.Nautilus", 90.5, 2}};
  const auto snapshot = buildScreenTimeSnapshot(inputsAt(at("2025-03-01", 8, 15)), source);
  const std::string text = encodeScreenTimeSnapshot(snapshot);
  EXPECT_NE(text.find("\"/home/u/.local/share/kelvra/screentime.db\""), std::string::npos) << "slashes unescaped";
  EXPECT_NE(text.find("\n  \"days\""), std::string::npos) << "pretty-printed";

  const auto json = nlohmann::json::parse(text);
  auto keys = [](const nlohmann::json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
  };
  // Order as written: the parser keeps the text's order only in ordered_json.
  const auto ordered = nlohmann::ordered_json::parse(text);
  std::vector<std::string> topLevel;
  for (const auto& [key, value] : ordered.items()) topLevel.push_back(key);
  EXPECT_EQ(topLevel, (std::vector<std::string>{"canonical_database_path", "days", "device", "file_url",
                                                "generated_at", "history_days", "range", "version"}));
  std::vector<std::string> dayKeys;
  for (const auto& [key, value] : ordered["days"][364].items()) dayKeys.push_back(key);
  EXPECT_EQ(dayKeys, (std::vector<std::string>{"apps", "date", "hours", "session_count", "total_seconds"}));
  EXPECT_EQ(keys(json["device"]), (std::vector<std::string>{"id", "model", "name", "osVersion", "platform"}));

  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["history_days"], 365);
  EXPECT_EQ(json["generated_at"], "2025-03-01T08:15:00Z");
  EXPECT_EQ(json["range"]["end_date"], "2025-03-01T08:15:00Z");
  EXPECT_EQ(json["range"]["start_date"], "2024-03-02T00:00:00Z");
  EXPECT_EQ(json["file_url"], "/home/u/.local/share/kelvra/screen-time-snapshot.json");
  const auto& today = json["days"][364];
  EXPECT_EQ(today["date"], "2025-03-01");
  EXPECT_EQ(today["apps"][0], (nlohmann::json{{"app_name", "org.gnome.Nautilus"}, {"session_count", 2},
                                              {"total_seconds", 90.5}}));
  EXPECT_EQ(today["hours"][8], (nlohmann::json{{"hour", 8}, {"total_seconds", 90.5}}));
  EXPECT_TRUE(today["session_count"].is_number_integer());

  // Day entries are encoded on their own and set into the document; the
  // text is the one a single dump of the whole document gives.
  nlohmann::json days = nlohmann::json::array();
  for (const auto& day : snapshot.days) {
    nlohmann::json apps = nlohmann::json::array();
    for (const auto& app : day.apps) {
      apps.push_back({{"app_name", app.appName}, {"session_count", app.sessionCount}, {"total_seconds", app.totalSeconds}});
    }
    nlohmann::json hours = nlohmann::json::array();
    for (const auto& hour : day.hours) hours.push_back({{"hour", hour.hour}, {"total_seconds", hour.totalSeconds}});
    days.push_back({{"apps", apps}, {"date", day.date}, {"hours", hours}, {"session_count", day.sessionCount},
                    {"total_seconds", day.totalSeconds}});
  }
  nlohmann::json whole = json;
  whole["days"] = days;
  EXPECT_EQ(text, whole.dump(2) + "\n");
}

TEST(ScreenTimeSnapshot, LocalDaysEastOfUtc) {
  ScopedEnv tz("TZ", "Asia/Tokyo");
  tzset();
  FakeSource source;
  const auto json = nlohmann::json::parse(encodeScreenTimeSnapshot(
      buildScreenTimeSnapshot(inputsAt(timePointFromSeconds(1'740'787'200.0)), source)));  // 2025-03-01 00:00Z
  EXPECT_EQ(json["days"][364]["date"], "2025-03-01");
  EXPECT_EQ(json["range"]["start_date"], "2024-03-01T15:00:00Z");
  EXPECT_EQ(json["days"][0]["date"], "2024-03-02");
  unsetenv("TZ");
}

TEST(ScreenTimeSnapshot, WritesPrivatelyAndKeepsTheOldFileOnFailure) {
  TempDir dir;
  FakeSource source;
  auto inputs = inputsAt(at("2025-03-01", 8));
  inputs.snapshotFile = dir / "kelvra/screen-time-snapshot.json";
  ASSERT_TRUE(writeScreenTimeSnapshot(inputs, source));
  EXPECT_EQ(permissionsOf(inputs.snapshotFile), 0600u);
  EXPECT_EQ(permissionsOf(dir / "kelvra"), 0700u);
  const auto first = readFile(inputs.snapshotFile);

  ::chmod(inputs.snapshotFile.c_str(), 0644);
  inputs.now += std::chrono::hours(1);
  ASSERT_TRUE(writeScreenTimeSnapshot(inputs, source));
  EXPECT_EQ(permissionsOf(inputs.snapshotFile), 0600u);
  EXPECT_NE(readFile(inputs.snapshotFile), first);

  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  const auto before = readFile(inputs.snapshotFile);
  source.rollupError = true;
  source.rawError = true;
  EXPECT_FALSE(writeScreenTimeSnapshot(inputs, source));
  setLogSinkForTesting({});
  EXPECT_EQ(readFile(inputs.snapshotFile), before);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "[ScreenTimeAutoSaveWriter] Failed to write snapshot: SQLite error for /x/screentime.db: disk I/O error");
}

// One cycle after another, as the writer runs them. A document up to the
// policy's size is written whenever it changed; a larger one waits for the
// spacing after the last rewrite, shorter for stored usage than for the open
// session's growth alone.
TEST(ScreenTimeSnapshotMaker, OnlyAHeavyDocumentIsPaced) {
  using std::chrono::seconds;
  using Outcome = ScreenTimeSnapshotMaker::Outcome;
  for (const bool heavy : {false, true}) {
    SCOPED_TRACE(heavy ? "paced" : "not paced");
    TempDir dir;
    FakeSource source;
    SnapshotRewritePolicy policy;
    if (heavy) policy.pacedAboveBytes = 100'000;  // the fake's year: ~400 KB
    ScreenTimeSnapshotMaker maker(policy);
    auto inputs = inputsAt(at("2025-03-01", 9));
    inputs.snapshotFile = dir / "kelvra/screen-time-snapshot.json";
    inputs.tracker = {"code", inputs.now - seconds(60), false, true};
    // The open session grows as the clock moves (set back, it grows not).
    const auto write = [&] {
      inputs.tracker.elapsedSeconds =
          std::max(0.0, std::chrono::duration<double>(inputs.now - *inputs.tracker.switchTime).count());
      return maker.write(inputs, source);
    };
    const auto fileText = [&] { return readFile(inputs.snapshotFile); };
    const auto fresh = [&] { return encodeScreenTimeSnapshot(buildScreenTimeSnapshot(inputs, source)); };
    const auto expectHeld = [&](double wait) {
      EXPECT_EQ(write(), heavy ? Outcome::deferred : Outcome::written);
      if (!heavy) return;
      ASSERT_TRUE(maker.retryAfter());
      EXPECT_DOUBLE_EQ(*maker.retryAfter(), wait);
      inputs.now += seconds(static_cast<long>(wait) - 1);
      EXPECT_EQ(write(), Outcome::deferred);
      inputs.now += seconds(1);
      EXPECT_EQ(write(), Outcome::written);
    };
    int stored = 0;
    const auto storeASession = [&] { source.rows.push_back({"2025-03-01", 8, "slack", 10.0 + stored++, 1}); };

    ASSERT_EQ(write(), Outcome::written);
    ASSERT_GT(std::filesystem::file_size(inputs.snapshotFile), 100'000u);
    EXPECT_EQ(write(), Outcome::unchanged);

    inputs.now += seconds(30);  // a 30-s tick: only the open session grew
    expectHeld(30);
    EXPECT_EQ(fileText(), fresh());
    inputs.now += seconds(10);  // a session stored 10 s after that rewrite
    storeASession();
    expectHeld(40);
    EXPECT_EQ(fileText(), fresh());
    inputs.now += seconds(20);  // another app in front counts as stored usage
    inputs.tracker = {"org.gnome.Nautilus", inputs.now - seconds(5), false, true};
    expectHeld(30);
    EXPECT_EQ(fileText(), fresh());

    // A clock set back holds nothing up; a file that is no longer the one
    // written is written again at once.
    storeASession();
    inputs.now -= std::chrono::hours(1);
    EXPECT_EQ(write(), Outcome::written);
    storeASession();
    inputs.now += seconds(1);
    std::filesystem::remove(inputs.snapshotFile);
    EXPECT_EQ(write(), Outcome::written);
    EXPECT_EQ(fileText(), fresh());
  }
}

}  // namespace
}  // namespace kelvra
