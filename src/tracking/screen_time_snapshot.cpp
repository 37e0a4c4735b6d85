#include "tracking/screen_time_snapshot.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>

#include "base/atomic_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/perf_trace.h"
#include "store/open_session.h"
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

ScreenTimeSnapshot snapshotWithoutDays(const SnapshotInputs& inputs, TimePoint rangeStart) {
  ScreenTimeSnapshot snapshot;
  snapshot.generatedAt = inputs.now;
  snapshot.fileURL = inputs.snapshotFile.string();
  snapshot.canonicalDatabasePath = inputs.canonicalDatabasePath;
  snapshot.historyDays = inputs.historyDays;
  snapshot.device = inputs.device;
  snapshot.range = {rangeStart, inputs.now};
  return snapshot;
}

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

void addRunningSession(SnapshotDays& days, const CurrentAppSnapshot& tracker, TimePoint rangeStart,
                       TimePoint lastDay) {
  if (!tracker.isScreenActive || !tracker.bundleID || !tracker.switchTime) return;
  const auto start = *tracker.switchTime;
  if (start < rangeStart) return;
  // Its length as it will be stored, on the clock that never jumps: a
  // wall-clock step since the start neither adds to it nor takes it away.
  const double duration = tracker.elapsedSeconds;
  if (!(duration >= kMinimumSessionSeconds)) return;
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
  addRunningSession(days, inputs.tracker, rangeStart, lastDay);

  ScreenTimeSnapshot snapshot = snapshotWithoutDays(inputs, rangeStart);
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

namespace {

// Stands in the document for the `days` array until the encoded entries
// take its place; no encoded string can contain it (control characters are
// escaped).
constexpr std::string_view kDaysMark = "\x01" "days" "\x01";
constexpr std::string_view kEncodedDaysMark = "\"\\u0001days\\u0001\"";

nlohmann::json documentWithoutDays(const ScreenTimeSnapshot& snapshot, bool withTimes) {
  using nlohmann::json;
  // nlohmann::json keeps object keys in a std::map: ascending at every level.
  json document = {
      {"canonical_database_path", snapshot.canonicalDatabasePath},
      {"days", std::string(kDaysMark)},
      {"device",
       {{"id", snapshot.device.id},
        {"model", snapshot.device.model},
        {"name", snapshot.device.name},
        {"osVersion", snapshot.device.osVersion},
        {"platform", rawValue(snapshot.device.platform)}}},
      {"file_url", snapshot.fileURL},
      {"history_days", snapshot.historyDays},
      {"range", {{"start_date", local_time::utcTimestamp(snapshot.range.startDate)}}},
      {"version", snapshot.version},
  };
  if (withTimes) {
    document["generated_at"] = local_time::utcTimestamp(snapshot.generatedAt);
    document["range"]["end_date"] = local_time::utcTimestamp(snapshot.range.endDate);
  }
  return document;
}

std::string dumpDocument(const nlohmann::json& document) {
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The document around its `days`: what comes before the array and after it.
struct DocumentFrame {
  std::string head;
  std::string tail;
};

DocumentFrame documentFrame(const ScreenTimeSnapshot& snapshot) {
  std::string document = dumpDocument(documentWithoutDays(snapshot, true));
  const auto mark = document.find(kEncodedDaysMark);
  DocumentFrame frame;
  frame.tail = document.substr(mark + kEncodedDaysMark.size()) + '\n';
  document.resize(mark);
  frame.head = std::move(document);
  return frame;
}

// Hands the document to `sink` piece by piece, the days as they are.
template <typename Sink>
void forEachDocumentPiece(const DocumentFrame& frame, const std::vector<std::string_view>& days, Sink&& sink) {
  sink(std::string_view(frame.head));
  if (days.empty()) {
    sink(std::string_view("[]"));
  } else {
    sink(std::string_view("[\n"));
    for (std::size_t i = 0; i < days.size(); ++i) {
      if (i > 0) sink(std::string_view(",\n"));
      sink(days[i]);
    }
    sink(std::string_view("\n  ]"));
  }
  sink(std::string_view(frame.tail));
}

std::size_t mixDigest(std::size_t digest, std::size_t value) { return digest * 1099511628211ULL ^ value; }

std::size_t textDigest(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

std::string encodeScreenTimeSnapshotDay(const ScreenTimeSnapshot::Day& day) {
  using nlohmann::json;
  json apps = json::array();
  for (const auto& app : day.apps) {
    apps.push_back({{"app_name", app.appName}, {"session_count", app.sessionCount}, {"total_seconds", app.totalSeconds}});
  }
  json hours = json::array();
  for (const auto& hour : day.hours) hours.push_back({{"hour", hour.hour}, {"total_seconds", hour.totalSeconds}});
  const json entry = {{"apps", std::move(apps)},
                      {"date", day.date},
                      {"hours", std::move(hours)},
                      {"session_count", day.sessionCount},
                      {"total_seconds", day.totalSeconds}};
  // An element of `days` sits two levels deep: four more spaces on every line.
  const std::string text = entry.dump(2, ' ', false, json::error_handler_t::replace);
  std::string indented = "    ";
  indented.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    indented += c;
    if (c == '\n') indented += "    ";
  }
  return indented;
}

std::string encodeScreenTimeSnapshot(const ScreenTimeSnapshot& snapshot, const std::vector<std::string_view>& days) {
  const DocumentFrame frame = documentFrame(snapshot);
  std::size_t size = 0;
  forEachDocumentPiece(frame, days, [&](std::string_view piece) { size += piece.size(); });
  std::string result;
  result.reserve(size);
  forEachDocumentPiece(frame, days, [&](std::string_view piece) { result += piece; });
  return result;
}

std::string encodeScreenTimeSnapshot(const ScreenTimeSnapshot& snapshot) {
  std::vector<std::string> entries;
  entries.reserve(snapshot.days.size());
  for (const auto& day : snapshot.days) entries.push_back(encodeScreenTimeSnapshotDay(day));
  return encodeScreenTimeSnapshot(snapshot, std::vector<std::string_view>(entries.begin(), entries.end()));
}

void writeScreenTimeSnapshotFile(const ScreenTimeSnapshot& snapshot, const std::filesystem::path& path) {
  ensurePrivateDirectory(path.parent_path());
  writeFileAtomically(path, encodeScreenTimeSnapshot(snapshot), 0600);
}

std::filesystem::path screenTimeSnapshotFilePath() {
  return xdgDataHome() / "kelvra" / "screen-time-snapshot.json";
}

bool writeScreenTimeSnapshot(const SnapshotInputs& inputs, SnapshotDataSource& source) {
  ScreenTimeSnapshotMaker maker;
  return maker.write(inputs, source) != ScreenTimeSnapshotMaker::Outcome::failed;
}

ScreenTimeSnapshotRollupChanges SnapshotDataSource::fetchSnapshotRollupChanges(Clock::TimePoint start,
                                                                                Clock::TimePoint end,
                                                                                const ScreenTimeSnapshotKnownDays&,
                                                                                const std::set<std::string>&) {
  ScreenTimeSnapshotRollupChanges changes;
  changes.rows = fetchSnapshotRollupRows(start, end);
  return changes;
}

// Seconds until a rewrite of `size` bytes may go; none when it may go now.
std::optional<double> ScreenTimeSnapshotMaker::pacingWait(std::uintmax_t size, TimePoint now,
                                                          bool onlyOpenSession) const {
  if (!m_written || size <= m_policy.pacedAboveBytes) return std::nullopt;
  const double spacing = onlyOpenSession ? m_policy.openSessionSpacingSeconds : m_policy.storedSpacingSeconds;
  // A wall clock set back holds nothing up.
  const double since = std::chrono::duration<double>(now - m_written->at).count();
  if (since < 0 || since >= spacing) return std::nullopt;
  return spacing - since;
}

bool ScreenTimeSnapshotMaker::fileIsTheOneWritten(const std::filesystem::path& path) const {
  if (!m_written) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return false;
  const auto modified = std::filesystem::last_write_time(path, error);
  return !error && size == m_written->size && modified == m_written->modified;
}

ScreenTimeSnapshotMaker::Outcome ScreenTimeSnapshotMaker::write(const SnapshotInputs& inputs,
                                                                 SnapshotDataSource& source) {
  m_retryAfter.reset();
  const double started = PerfTrace::begin("ScreenTimeAutoSaveWriter.snapshot");
  try {
    const TimePoint lastDay = local_time::startOfDay(inputs.now);
    const TimePoint rangeStart = local_time::addDays(lastDay, 1 - std::max(inputs.historyDays, 1)).value_or(lastDay);

    // The running session's day is read whole: its entry without the session
    // is kept, the one with it is written.
    SnapshotDays running;
    addRunningSession(running, inputs.tracker, rangeStart, lastDay);
    std::set<std::string> alwaysRead;
    for (const auto& [day, accumulator] : running) alwaysRead.insert(local_time::dayKey(day));

    SnapshotDays days;
    bool haveDays = false;
    std::optional<ScreenTimeSnapshotRollupChanges> changes;
    if (source.servesRollups()) {
      const double rollupsStarted = PerfTrace::begin("ScreenTimeAutoSaveWriter.snapshot.rollups");
      try {
        ScreenTimeSnapshotKnownDays known;
        known.scope = m_scope;
        for (const auto& [day, kept] : m_days) known.days.emplace(day, kept.fingerprint);
        changes = source.fetchSnapshotRollupChanges(rangeStart, inputs.now, known, alwaysRead);
        days = accumulateRollupRows(changes->rows, rangeStart, lastDay);
        haveDays = true;
        PerfTrace::end("ScreenTimeAutoSaveWriter.snapshot.rollups", rollupsStarted,
                       "rows=" + std::to_string(changes->rows.size()));
        if (!changes->fingerprinted) changes.reset();
      } catch (const std::exception& error) {
        PerfTrace::log(std::string("ScreenTimeAutoSaveWriter.snapshot.rollups fallback: ") + error.what());
        changes.reset();
      }
    }
    if (!haveDays) accumulateRawSessions(days, source.fetchRawSessions(rangeStart, inputs.now), rangeStart, lastDay);

    std::set<std::string> readDays;
    if (changes) readDays.insert(changes->readDays.begin(), changes->readDays.end());
    ScreenTimeSnapshot snapshot = snapshotWithoutDays(inputs, rangeStart);

    // Two digests of what the file would hold, both without the generation
    // time: the whole of it, and the same with the open session's day as
    // stored and only who is in front since when (not for how long).
    const std::size_t headDigest = textDigest(dumpDocument(documentWithoutDays(snapshot, false)));
    std::size_t digest = headDigest;
    std::size_t storedDigest = headDigest;
    std::map<std::string, KeptDay> next;
    std::deque<std::string> fresh;  // entries not kept as they are written
    std::vector<std::string_view> entries;
    std::size_t reused = 0;
    for (std::optional<TimePoint> cursor = rangeStart; cursor && *cursor <= lastDay;
         cursor = local_time::addDays(*cursor, 1)) {
      const TimePoint date = *cursor;
      const std::string key = local_time::dayKey(date);
      const ScreenTimeSnapshotDayFingerprint* fingerprint = nullptr;
      if (changes) {
        const auto found = changes->fingerprints.find(key);
        if (found != changes->fingerprints.end()) fingerprint = &found->second;
      }
      const auto stored = days.find(date);
      KeptDay day;
      const auto kept = m_days.find(key);
      if (fingerprint && !readDays.contains(key) && kept != m_days.end() && kept->second.fingerprint == *fingerprint) {
        day = std::move(kept->second);
        ++reused;
      } else {
        DayAccumulator empty;
        empty.date = date;
        day.entry = encodeScreenTimeSnapshotDay((stored != days.end() ? stored->second : empty).snapshotDay());
        day.digest = textDigest(day.entry);
      }
      storedDigest = mixDigest(storedDigest, day.digest);
      std::optional<std::string_view> written;
      if (running.contains(date)) {
        SnapshotDays with;
        with[date] = stored != days.end() ? stored->second : DayAccumulator{};
        with[date].date = date;
        addRunningSession(with, inputs.tracker, rangeStart, lastDay);
        written = fresh.emplace_back(encodeScreenTimeSnapshotDay(with[date].snapshotDay()));
        digest = mixDigest(digest, textDigest(*written));
      } else {
        digest = mixDigest(digest, day.digest);
      }
      if (fingerprint) {
        day.fingerprint = *fingerprint;
        const auto& slot = next[key] = std::move(day);
        entries.push_back(written.value_or(slot.entry));
      } else {
        entries.push_back(written.value_or(fresh.emplace_back(std::move(day.entry))));
      }
    }
    m_lastReused = reused;
    if (!running.empty()) {
      storedDigest = mixDigest(storedDigest, std::hash<std::string>{}(*inputs.tracker.bundleID));
      storedDigest = mixDigest(storedDigest, static_cast<std::size_t>(inputs.tracker.switchTime->time_since_epoch().count()));
    }
    // Kept only what the fingerprints vouch for; a snapshot without them
    // (raw sessions, stale day roll-ups) keeps nothing.
    m_scope = changes ? changes->scope : std::string();
    m_days = std::move(next);

    const auto finish = [&](Outcome outcome, const std::string& detail) {
      PerfTrace::end("ScreenTimeAutoSaveWriter.snapshot", started, detail + " reused=" + std::to_string(reused));
      return outcome;
    };
    const bool ours = fileIsTheOneWritten(inputs.snapshotFile);
    if (ours && m_written->digest == digest) return finish(Outcome::unchanged, " unchanged");
    const DocumentFrame frame = documentFrame(snapshot);
    std::size_t size = 0;
    forEachDocumentPiece(frame, entries, [&](std::string_view piece) { size += piece.size(); });
    // A file that is not the one written (gone, replaced) is written at once.
    if (ours) {
      const bool onlyOpenSession = m_written->storedDigest == storedDigest;
      if (const auto wait = pacingWait(size, inputs.now, onlyOpenSession)) {
        m_retryAfter = *wait;
        return finish(Outcome::deferred, std::string(" deferred: ") +
                                             (onlyOpenSession ? "only the open session grew" : "changed") +
                                             ", " + std::to_string(std::lround(*wait)) + " s");
      }
    }

    ensurePrivateDirectory(inputs.snapshotFile.parent_path());
    AtomicFileWriter file(inputs.snapshotFile, 0600);
    forEachDocumentPiece(frame, entries, [&](std::string_view piece) { file.write(piece); });
    file.commit();
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(inputs.snapshotFile, error);
    m_written.reset();
    if (!error) m_written = WrittenFile{digest, storedDigest, size, modified, inputs.now};
    return finish(Outcome::written, " written");
  } catch (const std::exception& error) {
    // Kept entries may have moved out already: the next snapshot starts over.
    m_scope.clear();
    m_days.clear();
    m_written.reset();
    logLine("ScreenTimeAutoSaveWriter", std::string("Failed to write snapshot: ") + error.what(), LogLevel::Error);
    return Outcome::failed;
  }
}

}  // namespace kelvra
