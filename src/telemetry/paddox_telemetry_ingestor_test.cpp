#include "telemetry/paddox_telemetry_ingestor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "base/file_error.h"
#include "base/log.h"
#include "sql/database.h"
#include "store/screen_time_data_error.h"
#include "telemetry/sha256.h"
#include "tests/support/file_corruption.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::TempDir;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// 2026-03-01T12:00:00Z
constexpr double kNow = 1772366400;

std::string focusLine(const std::string& id, const std::string& repo = "/src/alpha", double duration = 60) {
  nlohmann::json line = {{"type", kPaddoxFocusIntervalType},
                         {"emitted_at", "2026-03-01T10:00:00Z"},
                         {"repo_root", repo},
                         {"started_at", "2026-03-01T09:59:00Z"},
                         {"ended_at", "2026-03-01T10:00:00Z"},
                         {"duration_seconds", duration}};
  if (!id.empty()) line["id"] = id;
  return line.dump();
}

void append(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
}

class PaddoxTelemetryIngestorTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  std::filesystem::path m_events = m_dir / "paddox-telemetry" / "events.ndjson";
  std::shared_ptr<InMemoryPreferencesStore> m_preferences = std::make_shared<InMemoryPreferencesStore>();
  ManualClock m_clock{kNow};
  PaddoxTelemetryIngestor m_ingestor{m_events, PaddoxTelemetryStore(m_dir / "data"), m_preferences, m_clock};

  void SetUp() override {
    std::filesystem::create_directories(m_events.parent_path());
    setLogSinkForTesting([this](LogLevel, const std::string& line) { m_log.push_back(line); });
  }
  void TearDown() override { setLogSinkForTesting({}); }

  std::optional<PaddoxTelemetryEventRecord> parse(const std::string& line) { return m_ingestor.parseLine(line); }
  std::int64_t fileSize() { return static_cast<std::int64_t>(std::filesystem::file_size(m_events)); }
  std::int64_t storedCount(const char* table) {
    auto db = sql::Database::open(m_ingestor.store().databasePath());
    auto statement = db.prepare(std::string("SELECT COUNT(*) FROM ") + table);
    EXPECT_TRUE(statement.step());
    return statement.columnInt64(0);
  }

  std::vector<std::string> m_log;
};

// --- The line format ------------------------------------------------------

TEST_F(PaddoxTelemetryIngestorTest, ReadsEveryKeyOfAFullLine) {
  const std::string line =
      R"({"type":"paddox.focus_interval.v1","id":"evt-1","emitted_at":"2026-03-01T10:00:00Z",)"
      R"("repo_root":"/src/alpha","workspace_id":"ws","pane_id":"pane","agent":"coder","agent_status":"idle",)"
      R"("provider":"acme","model":"m-2","started_at":"2026-03-01T09:00:00Z","ended_at":"2026-03-01T10:00:00Z",)"
      R"("duration_seconds":3600.5,"cwd":"/src/alpha/lib","foreground_cwd":"/ignored",)"
      R"("trace":{"transcript":"secret words","steps":2},"host_event":{"raw":true},"extra":"kept"})";
  const auto record = parse(line);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->id, "evt-1");
  EXPECT_EQ(record->type, "paddox.focus_interval.v1");
  EXPECT_EQ(record->emittedAt, "2026-03-01T10:00:00Z");
  EXPECT_EQ(record->repoRoot, "/src/alpha");
  EXPECT_EQ(record->workspaceID, "ws");
  EXPECT_EQ(record->paneID, "pane");
  EXPECT_EQ(record->agent, "coder");
  EXPECT_EQ(record->agentStatus, "idle");
  EXPECT_EQ(record->provider, "acme");
  EXPECT_EQ(record->model, "m-2");
  EXPECT_FALSE(record->traceSummary);
  ASSERT_TRUE(record->focusInterval);
  const auto& focus = *record->focusInterval;
  EXPECT_EQ(focus.id, "evt-1");
  EXPECT_EQ(focus.startedAt, "2026-03-01T09:00:00Z");
  EXPECT_EQ(focus.endedAt, "2026-03-01T10:00:00Z");
  EXPECT_DOUBLE_EQ(focus.durationSeconds, 3600.5);
  EXPECT_EQ(focus.cwd, "/src/alpha/lib");
  EXPECT_EQ(focus.repoRoot, "/src/alpha");
  EXPECT_EQ(focus.agent, "coder");
  EXPECT_EQ(focus.agentStatus, "idle");
  EXPECT_EQ(focus.provider, "acme");
  EXPECT_EQ(focus.model, "m-2");
  // Compact, keys sorted, only the keys the parser reads: no transcript,
  // trace, host event or unknown key is stored.
  EXPECT_THAT(record->payloadJSON, Not(HasSubstr("secret words")));
  EXPECT_THAT(record->payloadJSON, Not(HasSubstr("\"raw\"")));
  EXPECT_THAT(record->payloadJSON, Not(HasSubstr("host_event")));
  EXPECT_THAT(record->payloadJSON, Not(HasSubstr("trace")));
  EXPECT_THAT(record->payloadJSON, Not(HasSubstr("extra")));
  EXPECT_THAT(record->payloadJSON, HasSubstr(R"("repo_root":"/src/alpha")"));
  EXPECT_EQ(record->payloadJSON.find("{\"agent\""), 0u);
}

TEST_F(PaddoxTelemetryIngestorTest, RejectsLinesThatAreNotFocusIntervalEvents) {
  const std::vector<std::string> rejected = {
      R"({"id":"x"})",                                                   // no type
      R"({"type":"paddox.unknown.v1","id":"x"})",                        // the placeholder type
      R"({"type":"paddox.session_started.v1","id":"x"})",                // another type
      R"({"type":"paddox.focus_interval.v1 ","id":"x"})",                // not exactly the type
      R"({"type":["paddox.focus_interval.v1"],"id":"x"})",               // type of the wrong kind
      R"({"type":"paddox.focus_interval.v1","id":"x")",                  // cut short
      R"([{"type":"paddox.focus_interval.v1"}])",                        // an array
      R"("paddox.focus_interval.v1")",                                   // a string
      R"(not json at all)",
      // Durations that cannot be a length of time.
      R"({"type":"paddox.focus_interval.v1","started_at":"a","ended_at":"b","duration_seconds":-1})",
      R"({"type":"paddox.focus_interval.v1","started_at":"a","ended_at":"b","duration_seconds":"nan"})",
      R"({"type":"paddox.focus_interval.v1","started_at":"a","ended_at":"b","duration_seconds":"-inf"})",
      R"({"type":"paddox.focus_interval.v1","started_at":"a","ended_at":"b","duration_seconds":1e400})",
      R"({"type":"paddox.focus_interval.v1","duration_seconds":"infinity"})",
      // Nesting deep enough to exhaust the serializer's stack.
      R"({"type":"paddox.focus_interval.v1","deep":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
      // A whole object and then a NUL: the parser would stop at the NUL.
      focusLine("nul") + std::string(1, '\0') + "trailing text",
      std::string(1, '\0') + focusLine("nul"),
  };
  for (const auto& line : rejected) {
    EXPECT_FALSE(parse(line)) << line.substr(0, 120);
  }
}

TEST_F(PaddoxTelemetryIngestorTest, AppliesTheTextAndNumberRules) {
  struct Case {
    const char* name;
    std::string extra;  // keys added to a focus-interval line
    std::function<void(const PaddoxTelemetryEventRecord&)> check;
  };
  const std::string base = R"({"type":"paddox.focus_interval.v1","started_at":"s","ended_at":"e")";
  const std::vector<Case> cases = {
      {"integer id", R"(,"id":42,"duration_seconds":1)", [](auto& r) { EXPECT_EQ(r.id, "42"); }},
      {"fractional id", R"(,"id":1.5,"duration_seconds":1)", [](auto& r) { EXPECT_EQ(r.id, "1.5"); }},
      {"Boolean as 1/0", R"(,"id":"x","agent":true,"model":false,"duration_seconds":1)",
       [](auto& r) {
         EXPECT_EQ(r.agent, "1");
         EXPECT_EQ(r.model, "0");
       }},
      {"empty and null texts are absent", R"(,"id":"x","repo_root":"","agent":null,"provider":{},"duration_seconds":1)",
       [](auto& r) {
         EXPECT_FALSE(r.repoRoot);
         EXPECT_FALSE(r.agent);
         EXPECT_FALSE(r.provider);
       }},
      {"numeric text duration", R"(,"id":"x","duration_seconds":"12.5")",
       [](auto& r) { EXPECT_DOUBLE_EQ(r.focusInterval.value().durationSeconds, 12.5); }},
      {"signed numeric text duration", R"(,"id":"x","duration_seconds":"+7")",
       [](auto& r) { EXPECT_DOUBLE_EQ(r.focusInterval.value().durationSeconds, 7); }},
      {"integer duration", R"(,"id":"x","duration_seconds":90)",
       [](auto& r) { EXPECT_DOUBLE_EQ(r.focusInterval.value().durationSeconds, 90); }},
      {"zero duration", R"(,"id":"x","duration_seconds":0)", [](auto& r) { EXPECT_TRUE(r.focusInterval); }},
      {"padded text duration", R"(,"id":"x","duration_seconds":" 12.5")",
       [](auto& r) { EXPECT_FALSE(r.focusInterval); }},
      {"non-numeric text duration", R"(,"id":"x","duration_seconds":"12s")",
       [](auto& r) { EXPECT_FALSE(r.focusInterval); }},
      {"Boolean duration", R"(,"id":"x","duration_seconds":true)", [](auto& r) { EXPECT_FALSE(r.focusInterval); }},
      {"missing duration", R"(,"id":"x")", [](auto& r) { EXPECT_FALSE(r.focusInterval); }},
      {"cwd falls back to foreground_cwd", R"(,"id":"x","foreground_cwd":"/fg","duration_seconds":1)",
       [](auto& r) { EXPECT_EQ(r.focusInterval.value().cwd, "/fg"); }},
      {"empty cwd falls back too", R"(,"id":"x","cwd":"","foreground_cwd":"/fg","duration_seconds":1)",
       [](auto& r) { EXPECT_EQ(r.focusInterval.value().cwd, "/fg"); }},
      {"missing emitted_at is now", R"(,"id":"x","duration_seconds":1)",
       [](auto& r) { EXPECT_EQ(r.emittedAt, "2026-03-01T12:00:00Z"); }},
      {"a trace of any shape is dropped", R"(,"id":"x","trace":"transcript","duration_seconds":1)",
       [](auto& r) { EXPECT_THAT(r.payloadJSON, Not(HasSubstr("transcript"))); }},

  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = parse(base + c.extra + "}");
    ASSERT_TRUE(record);
    c.check(*record);
  }
  // Without started_at the event is kept without its interval.
  const auto partial = parse(R"({"type":"paddox.focus_interval.v1","id":"p","ended_at":"e","duration_seconds":1})");
  ASSERT_TRUE(partial);
  EXPECT_FALSE(partial->focusInterval);
}

TEST_F(PaddoxTelemetryIngestorTest, DerivesIdsFromTheLineBytes) {
  const std::string line = focusLine("");
  const auto record = parse(line);
  ASSERT_TRUE(record);
  EXPECT_THAT(record->id, MatchesRegex("paddox\\.focus_interval\\.v1:[0-9a-f]{64}"));
  EXPECT_EQ(record->id, "paddox.focus_interval.v1:" + sha256HexString(line));
  EXPECT_EQ(record->focusInterval->id, record->id);
  EXPECT_EQ(sha256HexString("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_NE(parse(focusLine("", "/src/beta"))->id, record->id);
}

TEST_F(PaddoxTelemetryIngestorTest, ParseBufferCountsLinesAndLeavesThePartialTail) {
  const std::string bad = "\xff\xfe{}";
  const std::string bytes = focusLine("a") + "\n\n" + bad + "\n" + "[]\n" + focusLine("b") + "\n" + "{\"type\":";
  const auto parsed = m_ingestor.parseBuffer(bytes);
  EXPECT_EQ(parsed.linesRead, 4);
  EXPECT_EQ(parsed.skippedLines, 2);
  ASSERT_EQ(parsed.records.size(), 2u);
  EXPECT_EQ(parsed.records[1].id, "b");
  EXPECT_EQ(parsed.bytesConsumed, static_cast<std::int64_t>(bytes.size() - 8));

  const auto feeds = m_ingestor.parseBuffer("\n\n\n");
  EXPECT_EQ(feeds.linesRead, 0);
  EXPECT_EQ(feeds.bytesConsumed, 3);
  EXPECT_EQ(m_ingestor.parseBuffer("no line feed").bytesConsumed, 0);
}

// --- Importing the file -------------------------------------------------

TEST_F(PaddoxTelemetryIngestorTest, MissingFileIsAnEmptyImport) {
  m_preferences->setInt(kPaddoxTelemetryLastConsumedOffsetKey, 77);
  m_preferences->setInt(kPaddoxTelemetryLastImportCountKey, 5);
  const auto result = m_ingestor.importNewEvents();
  EXPECT_EQ(result, (PaddoxTelemetryImportResult{0, 0, 0, 0, 0, 0, 77}));
  EXPECT_EQ(m_preferences->intValue(kPaddoxTelemetryLastImportCountKey), 0);
  EXPECT_EQ(m_preferences->doubleValue(kPaddoxTelemetryLastImportDateKey), kNow);
  // The database exists even so.
  EXPECT_TRUE(std::filesystem::exists(m_dir / "data" / "paddox-telemetry.db"));
  EXPECT_FALSE(std::filesystem::exists(m_events));
}

TEST_F(PaddoxTelemetryIngestorTest, OffsetsFollowCompleteLinesAcrossAppends) {
  const std::string first = focusLine("a") + "\n" + focusLine("b") + "\n";
  const std::string partial = focusLine("c");
  append(m_events, first + partial.substr(0, 20));

  auto result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 2);
  EXPECT_EQ(result.insertedEvents, 2);
  EXPECT_EQ(result.insertedFocusIntervals, 2);
  EXPECT_EQ(result.bytesConsumed, static_cast<std::int64_t>(first.size()));
  EXPECT_EQ(result.consumedOffset, static_cast<std::int64_t>(first.size()));
  EXPECT_EQ(m_ingestor.storedOffset(), static_cast<std::int64_t>(first.size()));
  EXPECT_EQ(m_preferences->intValue(kPaddoxTelemetryLastImportCountKey), 2);

  // Still incomplete: nothing read, nothing moved.
  result = m_ingestor.importNewEvents();
  EXPECT_EQ(result, (PaddoxTelemetryImportResult{0, 0, 0, 0, 0, 0, static_cast<std::int64_t>(first.size())}));

  append(m_events, partial.substr(20) + "\n" + focusLine("d") + "\n");
  result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 2);
  EXPECT_EQ(result.insertedEvents, 2);
  EXPECT_EQ(result.consumedOffset, fileSize());

  result = m_ingestor.importNewEvents();
  EXPECT_EQ(result, (PaddoxTelemetryImportResult{0, 0, 0, 0, 0, 0, fileSize()}));
  EXPECT_EQ(storedCount("paddox_events"), 4);
}

TEST_F(PaddoxTelemetryIngestorTest, BadLinesAreCountedAndNeverRetried) {
  append(m_events, "garbage\n" + focusLine("a") + "\n{\"type\":\"paddox.other.v1\"}\n" +
                       R"({"type":"paddox.focus_interval.v1","started_at":"s","ended_at":"e","duration_seconds":-3})" +
                       "\n" + focusLine("b") + "\n" + focusLine("c") + std::string(1, '\0') + "tail\n");
  auto result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 6);
  EXPECT_EQ(result.skippedLines, 4);
  EXPECT_EQ(result.insertedEvents, 2);
  EXPECT_EQ(result.consumedOffset, fileSize());
  // Only counts reach the log, never line contents.
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_log[0], "[PaddoxTelemetry] Skipped 4 of 6 lines that were not focus-interval events");
  EXPECT_EQ(m_ingestor.importNewEvents().linesRead, 0);
}

TEST_F(PaddoxTelemetryIngestorTest, ReimportFromTheStartAddsNothing) {
  append(m_events, focusLine("a") + "\n" + focusLine("") + "\n" + focusLine("") + "\n");
  auto result = m_ingestor.importNewEvents();
  // Identical lines without an id share their derived id.
  EXPECT_EQ(result.insertedEvents, 2);

  m_preferences->setInt(kPaddoxTelemetryLastConsumedOffsetKey, 0);
  result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 3);
  EXPECT_EQ(result.insertedEvents, 0);
  EXPECT_EQ(result.insertedFocusIntervals, 0);
  EXPECT_EQ(result.consumedOffset, fileSize());
  EXPECT_EQ(m_preferences->intValue(kPaddoxTelemetryLastImportCountKey), 0);
}

TEST_F(PaddoxTelemetryIngestorTest, StoredOffsetReadsOnlyPositiveNumbers) {
  m_preferences->setString(kPaddoxTelemetryLastConsumedOffsetKey, "12");
  EXPECT_EQ(m_ingestor.storedOffset(), 0);
  m_preferences->setInt(kPaddoxTelemetryLastConsumedOffsetKey, -4);
  EXPECT_EQ(m_ingestor.storedOffset(), 0);
  m_preferences->setDouble(kPaddoxTelemetryLastConsumedOffsetKey, 42.0);
  EXPECT_EQ(m_ingestor.storedOffset(), 42);
  m_preferences->setDouble(kPaddoxTelemetryLastConsumedOffsetKey, 1e300);
  EXPECT_EQ(m_ingestor.storedOffset(), 0);
}

TEST_F(PaddoxTelemetryIngestorTest, ShrunkFileIsReadFromItsStart) {
  append(m_events, focusLine("a") + "\n" + focusLine("b") + "\n" + focusLine("c") + "\n");
  m_ingestor.importNewEvents();
  // Truncated in place, then a shorter content written.
  std::filesystem::resize_file(m_events, 0);
  append(m_events, focusLine("b") + "\n" + focusLine("new") + "\n");

  const auto result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 2);
  EXPECT_EQ(result.insertedEvents, 1);
  EXPECT_EQ(result.consumedOffset, fileSize());
  EXPECT_EQ(storedCount("paddox_events"), 4);
  EXPECT_THAT(m_log, ::testing::Contains(HasSubstr("replaced or truncated")));
}

TEST_F(PaddoxTelemetryIngestorTest, ReplacedLongerFileIsReadFromItsStart) {
  append(m_events, focusLine("a") + "\n");
  m_ingestor.importNewEvents();
  // Rotation: the old file moved away, a new (longer) one in its place.
  const auto fresh = m_dir / "fresh.ndjson";
  append(fresh, focusLine("n1") + "\n" + focusLine("n2") + "\n" + focusLine("n3") + "\n");
  std::filesystem::rename(m_events, m_dir / "events.ndjson.1");
  std::filesystem::rename(fresh, m_events);

  const auto result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 3);
  EXPECT_EQ(result.insertedEvents, 3);
  EXPECT_EQ(storedCount("paddox_events"), 4);
}

TEST_F(PaddoxTelemetryIngestorTest, TruncatedAndRegrownFileIsReadFromItsStart) {
  append(m_events, focusLine("a") + "\n");
  m_ingestor.importNewEvents();
  // Same inode, cut to nothing and grown past the old offset before we looked.
  std::filesystem::resize_file(m_events, 0);
  append(m_events, focusLine("x1", "/src/other") + "\n" + focusLine("x2", "/src/other") + "\n");

  const auto result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 2);
  EXPECT_EQ(result.insertedEvents, 2);
  EXPECT_EQ(storedCount("paddox_events"), 3);
}

TEST_F(PaddoxTelemetryIngestorTest, FailedImportChangesNoStoredValue) {
  append(m_events, focusLine("a") + "\n");
  m_ingestor.importNewEvents();
  append(m_events, focusLine("b") + "\n");
  const auto offset = m_ingestor.storedOffset();
  m_preferences->setInt(kPaddoxTelemetryLastImportCountKey, 9);
  m_preferences->setDouble(kPaddoxTelemetryLastImportDateKey, 1);
  m_clock.advanceSeconds(60);

  testing::corruptSqliteHeader(m_dir / "data" / "paddox-telemetry.db");
  EXPECT_THROW(m_ingestor.importNewEvents(), ScreenTimeDataError);
  EXPECT_EQ(m_ingestor.storedOffset(), offset);
  EXPECT_EQ(m_preferences->intValue(kPaddoxTelemetryLastImportCountKey), 9);
  EXPECT_EQ(m_preferences->doubleValue(kPaddoxTelemetryLastImportDateKey), 1.0);

  // An events path that is a folder is a file-system error.
  std::filesystem::remove(m_dir / "data" / "paddox-telemetry.db");
  std::filesystem::remove(m_events);
  std::filesystem::create_directory(m_events);
  EXPECT_THROW(m_ingestor.importNewEvents(), FileError);
  EXPECT_EQ(m_ingestor.storedOffset(), offset);
}

TEST_F(PaddoxTelemetryIngestorTest, OverlongLineIsSkippedWithoutStoppingTheImport) {
  {
    std::ofstream out(m_events, std::ios::binary);
    out << focusLine("before") << "\n{\"type\":\"paddox.focus_interval.v1\",\"pad\":\"";
    const std::string block(1 << 20, 'x');
    for (std::size_t written = 0; written <= PaddoxTelemetryIngestor::kMaxLineBytes; written += block.size()) {
      out << block;
    }
    out << "\"}\n" << focusLine("after") << "\n";
  }
  const auto result = m_ingestor.importNewEvents();
  EXPECT_EQ(result.linesRead, 3);
  EXPECT_EQ(result.skippedLines, 1);
  EXPECT_EQ(result.insertedEvents, 2);
  EXPECT_EQ(result.consumedOffset, fileSize());
}

TEST_F(PaddoxTelemetryIngestorTest, ConcurrentImportsStoreEachLineOnce) {
  std::string lines;
  for (int i = 0; i < 500; ++i) lines += focusLine("c" + std::to_string(i)) + "\n";
  append(m_events, lines);
  std::int64_t inserted[2] = {0, 0};
  std::thread first([&] { inserted[0] = m_ingestor.importNewEvents().insertedEvents; });
  std::thread second([&] { inserted[1] = m_ingestor.importNewEvents().insertedEvents; });
  first.join();
  second.join();
  // The second ran after the first, from the offset it stored.
  EXPECT_EQ(inserted[0] + inserted[1], 500);
  EXPECT_TRUE(inserted[0] == 0 || inserted[1] == 0);
  EXPECT_EQ(m_ingestor.storedOffset(), fileSize());
}

TEST_F(PaddoxTelemetryIngestorTest, StatusReportsFileImportAndDatabase) {
  auto status = m_ingestor.status();
  EXPECT_FALSE(status.isEnabled);
  EXPECT_FALSE(status.eventFileExists);
  EXPECT_EQ(status.eventFileSize, 0);
  EXPECT_EQ(status.eventFilePath, m_events.string());
  EXPECT_EQ(status.databasePath, (m_dir / "data" / "paddox-telemetry.db").string());
  EXPECT_FALSE(status.lastImportDate);

  m_preferences->setBool(kPaddoxTelemetryEnabledKey, true);
  append(m_events, focusLine("a", "/src/a", 120) + "\n" + focusLine("b", "/src/b", 60) + "\n" + focusLine("c", "", 999) +
                       "\n");
  m_ingestor.importNewEvents();
  status = m_ingestor.status();
  EXPECT_TRUE(status.isEnabled);
  EXPECT_FALSE(m_ingestor.status(false).isEnabled);
  EXPECT_TRUE(status.eventFileExists);
  EXPECT_EQ(status.eventFileSize, fileSize());
  EXPECT_EQ(status.lastConsumedOffset, fileSize());
  EXPECT_EQ(status.lastImportCount, 3);
  EXPECT_EQ(status.lastImportDate, kNow);
  EXPECT_EQ(status.totalImportedEvents, 3);
  EXPECT_EQ(status.recentRepoFocus,
            (std::vector<PaddoxRepoFocusSummary>{{"/src/a", 120, 1}, {"/src/b", 60, 1}}));

  // An unreadable database falls back without failing.
  testing::corruptSqliteHeader(m_dir / "data" / "paddox-telemetry.db");
  status = m_ingestor.status();
  EXPECT_EQ(status.databasePath, (m_dir / "data" / "paddox-telemetry.db").string());
  EXPECT_EQ(status.totalImportedEvents, 0);
  EXPECT_TRUE(status.recentRepoFocus.empty());
}

// --- Memory on a large file ---------------------------------------------

// Resident-set high-water mark in KiB. Resets it first when the kernel
// allows (clear_refs "5"), so the figure is this import's own peak.
bool resetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}
long peakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
long currentRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

TEST_F(PaddoxTelemetryIngestorTest, HundredThousandLinesImportInBoundedMemory) {
  constexpr int kLines = 100000;
  {
    std::ofstream out(m_events, std::ios::binary);
    for (int i = 0; i < kLines; ++i) {
      out << R"({"type":"paddox.focus_interval.v1","id":"bulk-)" << i
          << R"(","emitted_at":"2026-03-01T10:00:00Z","repo_root":"/home/user/src/project-)" << (i % 37)
          << R"(","workspace_id":"workspace-7","pane_id":"pane-3","agent":"coder","agent_status":"idle",)"
          << R"("provider":"acme","model":"model-large-2","started_at":"2026-03-01T09:00:00Z",)"
          << R"("ended_at":"2026-03-01T10:00:00Z","duration_seconds":)" << (i % 600) + 1
          << R"(,"cwd":"/home/user/src/project/lib","trace":{"transcript":"omitted from storage"}})" << "\n";
    }
  }
  const auto fileBytes = fileSize();
  const bool reset = resetPeakRss();
  const long before = reset ? currentRssKiB() : peakRssKiB();
  const auto result = m_ingestor.importNewEvents();
  const long peak = peakRssKiB();

  EXPECT_EQ(result.linesRead, kLines);
  EXPECT_EQ(result.skippedLines, 0);
  EXPECT_EQ(result.insertedEvents, kLines);
  EXPECT_EQ(result.insertedFocusIntervals, kLines);
  EXPECT_EQ(result.consumedOffset, fileBytes);
  const long growth = peak - before;
  std::printf("[ MEMORY   ] %d lines, %lld bytes: peak RSS %ld KiB, growth during import %ld KiB (%s)\n", kLines,
              static_cast<long long>(fileBytes), peak, growth, reset ? "peak reset before import" : "process peak");
  // Chunked reading keeps the growth to a few MiB; holding the file and its
  // records at once would take well over its size. (The address sanitizer
  // quarantines freed memory, so its figure says nothing.)
#if !defined(__SANITIZE_ADDRESS__)
  if (reset) {
    EXPECT_LT(growth * 1024, fileBytes);
  }
#endif
}

}  // namespace
}  // namespace kelvra
