#include "tracking/screen_time_snapshot.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/perf_trace.h"
#include "tracking/local_time.h"

namespace kelvra {

namespace {

using TimePoint = Clock::TimePoint;

// Localized, case-insensitive name order (secondary strength ignores case).
bool nameLess(const std::string& left, const std::string& right) {
  static std::once_flag once;
  static std::unique_ptr<icu::Collator> collator;
  static std::mutex mutex;
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) collator.reset();
    if (collator) collator->setStrength(icu::Collator::SECONDARY);
  });
  if (!collator) return left < right;
  std::lock_guard lock(mutex);
  UErrorCode status = U_ZERO_ERROR;
  const auto result = collator->compare(icu::UnicodeString::fromUTF8(left), icu::UnicodeString::fromUTF8(right), status);
  return U_SUCCESS(status) ? result == UCOL_LESS : left < right;
}

bool inRange(TimePoint day, TimePoint rangeStart, TimePoint lastDay) { return day >= rangeStart && day <= lastDay; }

DayAccumulator& accumulatorFor(SnapshotDays& days, TimePoint day) {
  auto [it, inserted] = days.try_emplace(day);
  if (inserted) it->second.date = day;
  return it->second;
}

}  // namespace

void DayAccumulator::add(const std::string& appName, int hour, int64_t sessions, double seconds) {
  totalSeconds += seconds;
  sessionCount += sessions;
  auto& app = apps[appName];
  app.totalSeconds += seconds;
  app.sessionCount += sessions;
  hours[hour] += seconds;
}

ScreenTimeSnapshot::Day DayAccumulator::snapshotDay() const {
  ScreenTimeSnapshot::Day day;
  day.date = local_time::dayKey(date);
  day.totalSeconds = totalSeconds;
  day.sessionCount = sessionCount;
  for (const auto& [name, app] : apps) day.apps.push_back({name, app.totalSeconds, app.sessionCount});
  std::stable_sort(day.apps.begin(), day.apps.end(), [](const auto& a, const auto& b) {
    if (a.totalSeconds != b.totalSeconds) return a.totalSeconds > b.totalSeconds;
    return nameLess(a.appName, b.appName);
  });
  for (int hour = 0; hour < 24; ++hour) {
    const auto it = hours.find(hour);
    day.hours.push_back({hour, it == hours.end() ? 0.0 : it->second});
  }
  return day;
}

SnapshotDays accumulateRollupRows(const std::vector<SnapshotRollupRow>& rows, TimePoint rangeStart,
                                  TimePoint lastDay) {
  SnapshotDays days;
  for (const auto& row : rows) {
    if (!(row.totalSeconds > 0)) continue;
    const auto day = local_time::parseDayKey(row.day);
    if (!day || !inRange(*day, rangeStart, lastDay)) continue;
    accumulatorFor(days, *day).add(row.appName, row.hour, row.sessionCount, row.totalSeconds);
  }
  return days;
}

void accumulateRawSessions(SnapshotDays& days, const std::vector<SnapshotRawSession>& sessions, TimePoint rangeStart,
                           TimePoint lastDay) {
  for (const auto& session : sessions) {
    if (!(session.durationSeconds > 0)) continue;
    const auto day = local_time::startOfDay(session.startTime);
    if (!inRange(day, rangeStart, lastDay)) continue;
    // A session is never split: it belongs to the day and hour it began in.
    accumulatorFor(days, day).add(session.appName, local_time::hourOf(session.startTime), 1, session.durationSeconds);
  }
}

void addRunningSession(SnapshotDays& days, const CurrentAppSnapshot& tracker, TimePoint rangeStart, TimePoint lastDay,
                       TimePoint now) {
  if (!tracker.isScreenActive || !tracker.bundleID || !tracker.switchTime) return;
  const auto start = *tracker.switchTime;
  if (start < rangeStart) return;
  // A start ahead of the clock (a clock set back) counts nothing yet.
  const double duration = liveSessionSeconds(start, now);
  if (!(duration >= 2.0)) return;
  const auto day = local_time::startOfDay(start);
  if (!inRange(day, rangeStart, lastDay)) return;
  accumulatorFor(days, day).add(*tracker.bundleID, local_time::hourOf(start), 1, duration);
}

ScreenTimeSnapshot buildScreenTimeSnapshot(const SnapshotInputs& inputs, SnapshotDataSource& source) {
  const TimePoint lastDay = local_time::startOfDay(inputs.now);
  const TimePoint rangeStart = local_time::addDays(lastDay, 1 - std::max(inputs.historyDays, 1)).value_or(lastDay);

  SnapshotDays days;
  bool haveDays = false;
  if (source.servesRollups()) {
    const double started = PerfTrace::begin("ScreenTimeAutoSaveWriter.snapshot.rollups");
    try {
      const auto rows = source.fetchSnapshotRollupRows(rangeStart, inputs.now);
      days = accumulateRollupRows(rows, rangeStart, lastDay);
      haveDays = true;
      PerfTrace::end("ScreenTimeAutoSaveWriter.snapshot.rollups", started, "rows=" + std::to_string(rows.size()));
    } catch (const std::exception& error) {
      PerfTrace::log(std::string("ScreenTimeAutoSaveWriter.snapshot.rollups fallback: ") + error.what());
    }
  }
  if (!haveDays) accumulateRawSessions(days, source.fetchRawSessions(rangeStart, inputs.now), rangeStart, lastDay);
  addRunningSession(days, inputs.tracker, rangeStart, lastDay, inputs.now);

  ScreenTimeSnapshot snapshot;
  snapshot.generatedAt = inputs.now;
  snapshot.fileURL = inputs.snapshotFile.string();
  snapshot.canonicalDatabasePath = inputs.canonicalDatabasePath;
  snapshot.historyDays = inputs.historyDays;
  snapshot.device = inputs.device;
  snapshot.range = {rangeStart, inputs.now};
  for (std::optional<TimePoint> cursor = rangeStart; cursor && *cursor <= lastDay;
       cursor = local_time::addDays(*cursor, 1)) {
    const auto it = days.find(*cursor);
    if (it != days.end()) {
      snapshot.days.push_back(it->second.snapshotDay());
    } else {
      DayAccumulator empty;
      empty.date = *cursor;
      snapshot.days.push_back(empty.snapshotDay());
    }
  }
  return snapshot;
}

std::string encodeScreenTimeSnapshot(const ScreenTimeSnapshot& snapshot) {
  using nlohmann::json;
  json days = json::array();
  for (const auto& day : snapshot.days) {
    json apps = json::array();
    for (const auto& app : day.apps) {
      apps.push_back({{"app_name", app.appName}, {"session_count", app.sessionCount}, {"total_seconds", app.totalSeconds}});
    }
    json hours = json::array();
    for (const auto& hour : day.hours) hours.push_back({{"hour", hour.hour}, {"total_seconds", hour.totalSeconds}});
    days.push_back({{"apps", std::move(apps)},
                    {"date", day.date},
                    {"hours", std::move(hours)},
                    {"session_count", day.sessionCount},
                    {"total_seconds", day.totalSeconds}});
  }
  // nlohmann::json keeps object keys in a std::map: ascending at every level.
  const json document = {
      {"canonical_database_path", snapshot.canonicalDatabasePath},
      {"days", std::move(days)},
      {"device",
       {{"id", snapshot.device.id},
        {"model", snapshot.device.model},
        {"name", snapshot.device.name},
        {"osVersion", snapshot.device.osVersion},
        {"platform", rawValue(snapshot.device.platform)}}},
      {"file_url", snapshot.fileURL},
      {"generated_at", local_time::utcTimestamp(snapshot.generatedAt)},
      {"history_days", snapshot.historyDays},
      {"range",
       {{"end_date", local_time::utcTimestamp(snapshot.range.endDate)},
        {"start_date", local_time::utcTimestamp(snapshot.range.startDate)}}},
      {"version", snapshot.version},
  };
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void writeScreenTimeSnapshotFile(const ScreenTimeSnapshot& snapshot, const std::filesystem::path& path) {
  ensurePrivateDirectory(path.parent_path());
  writeFileAtomically(path, encodeScreenTimeSnapshot(snapshot), 0600);
}

std::filesystem::path screenTimeSnapshotFilePath() {
  return xdgDataHome() / "kelvra" / "screen-time-snapshot.json";
}

bool writeScreenTimeSnapshot(const SnapshotInputs& inputs, SnapshotDataSource& source) {
  const double started = PerfTrace::begin("ScreenTimeAutoSaveWriter.snapshot");
  try {
    const auto snapshot = buildScreenTimeSnapshot(inputs, source);
    writeScreenTimeSnapshotFile(snapshot, inputs.snapshotFile);
  } catch (const std::exception& error) {
    logLine("ScreenTimeAutoSaveWriter", std::string("Failed to write snapshot: ") + error.what(), LogLevel::Error);
    return false;
  }
  PerfTrace::end("ScreenTimeAutoSaveWriter.snapshot", started);
  return true;
}

}  // namespace kelvra
