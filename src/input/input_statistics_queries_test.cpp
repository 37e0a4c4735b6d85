#include "input/input_statistics_queries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>

#include "input/input_aggregator.h"
#include "input/input_test_support.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/screen_time_data_error.h"

namespace kelvra {
namespace {

using testing::InputDatabaseFixture;

Date at(double seconds) { return dateFromSeconds(seconds); }
constexpr double k1030 = 1772447400;
constexpr double k1045 = 1772448300;

class QueriesTest : public ::testing::Test {
 protected:
  QueriesTest() {
    f.open().execute(testing::readFile(std::filesystem::path(KELVRA_INPUT_FIXTURES) / "statistics.sql"));
  }
  InputStatisticsQueries queries() {
    return InputStatisticsQueries({[this] { return f.dir.path(); }, std::make_shared<LocalCalendar>("UTC"),
                                   &f.preferences});
  }
  InputDatabaseFixture f;
};

TEST_F(QueriesTest, BinsAndWordsCoverWholeHourBuckets) {
  auto q = queries();
  auto bins = q.fetchCursorHeatmapBins(at(k1030), at(k1045), std::nullopt, std::nullopt);
  std::map<std::string, int> byId;
  for (const auto& bin : bins) byId[bin.id()] = bin.samples;
  EXPECT_EQ(byId, (std::map<std::string, int>{{"0-0-0", 7}, {"1-53-0", 7}}));
  EXPECT_EQ(q.fetchCursorHeatmapBins(at(k1030), at(k1045), 0, std::nullopt).size(), 1u);
  EXPECT_EQ(q.fetchCursorHeatmapBins(at(k1030), at(k1045), std::nullopt, std::string("firefox-esr")).size(), 2u);
  EXPECT_EQ(q.fetchCursorHeatmapBins(at(k1030), at(k1045), std::nullopt, std::string()).size(), 2u);

  auto words = q.fetchTopTypedWords(at(k1030), at(k1045), std::nullopt, 10);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].word, "hello");
  EXPECT_EQ(words[0].count, 5);
  EXPECT_EQ(words[1].word, "world");
  EXPECT_EQ(q.fetchTopTypedWords(at(k1030), at(k1045), std::string("org.gnome.TextEditor"), 10).size(), 1u);
  EXPECT_EQ(q.fetchTopTypedWords(at(k1030), at(k1045), std::nullopt, 1).size(), 1u);
  EXPECT_TRUE(q.fetchTopTypedWords(at(k1030), at(k1045), std::nullopt, 0).empty());
  // A reversed range within one hour still covers that hour.
  EXPECT_EQ(q.fetchTopTypedWords(at(k1045), at(k1030), std::nullopt, 10).size(), 2u);
}

TEST_F(QueriesTest, RawTablesUseExactSeconds) {
  auto q = queries();
  auto keys = q.fetchTopKeyCodes(at(k1030), at(k1045), 10);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].keyCode, 4);
  EXPECT_EQ(keys[0].label, "H");
  EXPECT_EQ(keys[0].count, 2);
  EXPECT_EQ(keys[1].label, "Return");
  auto all = q.fetchTopKeyCodes(at(0), at(2e9), 10);
  EXPECT_EQ(all.back().label, "Key 54");

  auto hourly = q.fetchTypingIntensity(at(0), at(2e9), true);
  ASSERT_EQ(hourly.size(), 3u);
  EXPECT_EQ(secondsSince1970(hourly[1].date), 1772445600);
  EXPECT_EQ(hourly[1].count, 3);
  auto minutes = q.fetchTypingIntensity(at(k1030), at(k1045), false);
  ASSERT_EQ(minutes.size(), 2u);
  EXPECT_EQ(secondsSince1970(minutes[1].date), k1030 + 60);

  EXPECT_EQ(q.fetchInputScreenIDs(at(k1030), at(k1045)), (std::vector<int>{0, 1}));
  EXPECT_EQ(q.fetchInputBundleIDs(at(k1030), at(k1045)),
            (std::vector<std::string>{"firefox-esr", "org.gnome.TextEditor"}));

  auto clicks = q.fetchClickLocations(at(k1030), at(k1045), std::nullopt, std::nullopt, 10);
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[0].x, 5.0);  // newest first
  EXPECT_EQ(q.fetchClickLocations(at(k1030), at(k1045), 1, std::nullopt, 10).size(), 1u);
  EXPECT_EQ(q.fetchClickLocations(at(k1030), at(k1045), std::nullopt, std::string("org.gnome.TextEditor"), 10).size(),
            1u);

  auto rawKeys = q.fetchRawKeystrokeEvents(at(k1030), at(k1045), 10);
  ASSERT_EQ(rawKeys.size(), 3u);
  EXPECT_EQ(rawKeys[0].character, "h");
  EXPECT_TRUE(rawKeys[1].secureInput);
  EXPECT_EQ(rawKeys[1].modifiers, 131072);
  EXPECT_FALSE(rawKeys[2].bundleID);
  EXPECT_TRUE(rawKeys[2].isWordBoundary);
  EXPECT_EQ(q.fetchRawKeystrokeEvents(at(k1030), at(k1045), 1).size(), 1u);

  auto rawMice = q.fetchRawMouseEvents(at(k1030), at(k1045), 10);
  ASSERT_EQ(rawMice.size(), 5u);
  EXPECT_FALSE(rawMice[0].scrollDY);
  EXPECT_EQ(rawMice[4].scrollDY, -1.0);
  EXPECT_EQ(rawMice[4].scrollDX, 0.0);
  EXPECT_TRUE(q.fetchRawMouseEvents(at(k1045), at(k1030), 10).empty());

  // The cursors hand over the same rows, in the same order, one at a time.
  std::vector<double> visited;
  q.visitRawMouseEvents(at(k1030), at(k1045), 4, [&](const RawMouseEvent& event) { visited.push_back(event.x); });
  std::vector<double> fetched;
  for (const auto& event : q.fetchRawMouseEvents(at(k1030), at(k1045), 4)) fetched.push_back(event.x);
  EXPECT_EQ(visited, fetched);
  std::vector<std::optional<std::string>> characters;
  q.visitRawKeystrokeEvents(at(k1030), at(k1045), 10,
                            [&](const RawKeystrokeEvent& event) { characters.push_back(event.character); });
  ASSERT_EQ(characters.size(), 3u);
  EXPECT_EQ(characters[0], "h");
  struct Stop {};
  int seen = 0;
  EXPECT_THROW(q.visitRawMouseEvents(at(k1030), at(k1045), 10, [&](const RawMouseEvent&) {
    if (++seen == 2) throw Stop{};
  }),
               Stop);
  EXPECT_EQ(seen, 2);
}

TEST_F(QueriesTest, ActivityPressesCountAsIntensityButNoKey) {
  f.open().execute("INSERT INTO keystroke_events (ts, key_code) VALUES (1772447500, -1), (1772447501, -1), "
                   "(1772447502, -1)");
  auto q = queries();
  for (const auto& key : q.fetchTopKeyCodes(at(k1030), at(k1045), 10)) EXPECT_GE(key.keyCode, 0) << key.label;
  int counted = 0;
  for (const auto& point : q.fetchTypingIntensity(at(k1030), at(k1045), false)) counted += point.count;
  EXPECT_EQ(counted, 6);
}

// The statements as first written: one GROUP BY each, every row converted to
// local time, every row of the range read.
class PlainStatements {
 public:
  PlainStatements(sql::Database& db, const LocalCalendar& calendar) : m_db(db), m_calendar(calendar) {}

  std::vector<std::pair<std::string, int>> intensity(Date from, Date to, bool hourly) {
    std::vector<std::pair<std::string, int>> rows;
    auto s = m_db.prepare(std::string("SELECT strftime('") + (hourly ? "%Y-%m-%d %H:00:00" : "%Y-%m-%d %H:%M:00") +
                          "', datetime(ts, 'unixepoch', 'localtime')) AS bucket, COUNT(*) FROM keystroke_events "
                          "WHERE ts >= ? AND ts <= ? GROUP BY bucket ORDER BY bucket");
    s.bind(1, secondsSince1970(from)).bind(2, secondsSince1970(to));
    while (s.step()) rows.emplace_back(s.columnText(0), static_cast<int>(s.columnInt64(1)));
    return rows;
  }
  std::vector<std::pair<int, int>> keys(Date from, Date to) {
    std::vector<std::pair<int, int>> rows;
    auto s = m_db.prepare("SELECT key_code, COUNT(*) AS count FROM keystroke_events WHERE ts >= ? AND ts <= ? "
                          "AND key_code >= 0 GROUP BY key_code ORDER BY count DESC, key_code ASC LIMIT 25");
    s.bind(1, secondsSince1970(from)).bind(2, secondsSince1970(to));
    while (s.step()) rows.emplace_back(static_cast<int>(s.columnInt64(0)), static_cast<int>(s.columnInt64(1)));
    return rows;
  }
  std::vector<std::string> apps(Date from, Date to) {
    std::vector<std::string> rows;
    auto s = m_db.prepare("SELECT bundle_id, COUNT(*) AS cnt FROM mouse_events WHERE ts >= ? AND ts <= ? AND "
                          "bundle_id IS NOT NULL AND bundle_id != '' GROUP BY bundle_id ORDER BY cnt DESC, bundle_id "
                          "LIMIT 50");
    s.bind(1, secondsSince1970(from)).bind(2, secondsSince1970(to));
    while (s.step()) rows.push_back(s.columnText(0));
    return rows;
  }
  std::vector<int> screens(Date from, Date to) {
    std::vector<int> rows;
    auto s = m_db.prepare("SELECT DISTINCT screen_id FROM mouse_events WHERE ts >= ? AND ts <= ? ORDER BY screen_id");
    s.bind(1, secondsSince1970(from)).bind(2, secondsSince1970(to));
    while (s.step()) rows.push_back(static_cast<int>(s.columnInt64(0)));
    return rows;
  }
  std::map<std::string, int> bins(Date from, Date to, const std::optional<std::string>& bundle) {
    std::map<std::string, int> rows;
    auto s = m_db.prepare(std::string("SELECT screen_id, bin_x, bin_y, SUM(samples) FROM cursor_heatmap_bins WHERE "
                                      "hour_bucket >= ? AND hour_bucket <= ?") +
                          (bundle ? " AND bundle_id = ?" : "") + " GROUP BY screen_id, bin_x, bin_y");
    s.bind(1, InputAggregator::hourBucket(m_calendar, secondsSince1970(from)))
        .bind(2, InputAggregator::hourBucket(m_calendar, secondsSince1970(to)));
    if (bundle) s.bind(3, *bundle);
    while (s.step()) {
      rows[CursorHeatmapBin{static_cast<int>(s.columnInt64(0)), static_cast<int>(s.columnInt64(1)),
                            static_cast<int>(s.columnInt64(2)), 0}
               .id()] = static_cast<int>(s.columnInt64(3));
    }
    return rows;
  }
  std::vector<std::pair<std::string, int>> words(Date from, Date to) {
    std::vector<std::pair<std::string, int>> rows;
    auto s = m_db.prepare("SELECT word, SUM(count) AS total FROM typed_words WHERE hour_bucket >= ? AND "
                          "hour_bucket <= ? GROUP BY word ORDER BY total DESC, word ASC LIMIT 20");
    s.bind(1, InputAggregator::hourBucket(m_calendar, secondsSince1970(from)))
        .bind(2, InputAggregator::hourBucket(m_calendar, secondsSince1970(to)));
    while (s.step()) rows.emplace_back(s.columnText(0), static_cast<int>(s.columnInt64(1)));
    return rows;
  }

 private:
  sql::Database& m_db;
  const LocalCalendar& m_calendar;
};

int userVersionOf(sql::Database& db) {
  auto s = db.prepare("PRAGMA user_version");
  return s.step() ? s.columnInt(0) : -1;
}

// The queries answer as the plain statements do, in any zone, on an input
// database that an earlier release made, once a writer has applied the
// schema steps, and after rows are added, changed and deleted under the
// schema's triggers.
TEST(InputStatisticsQueriesPlans, AnswerAsThePlainStatementsDoBeforeAndAfterTheSchemaSteps) {
  testing::TempDir dir;
  InMemoryPreferencesStore preferences;
  const auto path = dir / "input-tracking.db";
  sql::Database::open(path, {.mode = sql::OpenMode::ReadWriteCreate})
      .execute(testing::readFile(std::filesystem::path(KELVRA_STORE_FIXTURES) / "input_tracking_v0.sql"));

  std::mt19937 random(11);
  const double start = 1774742400 - 86400;  // the day before Europe's spring change (2026-03-29)
  const char* bundles[] = {"a.one", "b.two", "c.three", "", nullptr};
  const auto insertRows = [&](int count) {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    sql::Transaction transaction(db);
    auto keys = db.prepare("INSERT INTO keystroke_events (ts, key_code) VALUES (?, ?)");
    auto mice = db.prepare("INSERT INTO mouse_events (ts, bundle_id, kind, x, y, screen_id) VALUES (?, ?, 0, 1, 1, ?)");
    auto bins = db.prepare(
        "INSERT INTO cursor_heatmap_bins VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT DO UPDATE SET samples = samples + excluded.samples");
    auto words = db.prepare(
        "INSERT INTO typed_words VALUES (?, ?, ?, ?) ON CONFLICT DO UPDATE SET count = count + excluded.count");
    const char* vocabulary[] = {"focus", "timeline", "merge", "heatmap", "cursor", "typing"};
    for (int i = 0; i < count; ++i) {
      const double ts = start + std::uniform_real_distribution<double>(0, 3 * 86400)(random);
      keys.bind(1, ts).bind(2, static_cast<int>(random() % 40) - 1).run();
      keys.reset();
      const char* bundle = bundles[random() % 5];
      mice.bind(1, ts).bind(2, bundle ? std::optional<std::string>(bundle) : std::nullopt);
      mice.bind(3, static_cast<int>(random() % 3)).run();
      mice.reset();
      const int hour = static_cast<int>(random() % 72);
      char bucket[32];
      std::snprintf(bucket, sizeof bucket, "2026-03-%02d %02d:00", 28 + hour / 24, hour % 24);
      bins.bind(1, std::string(bucket)).bind(2, std::string(bundle ? bundle : "")).bind(3, static_cast<int>(random() % 2));
      bins.bind(4, static_cast<int>(random() % 20)).bind(5, static_cast<int>(random() % 10));
      bins.bind(6, static_cast<int>(random() % 50) + 1).run();
      bins.reset();
      words.bind(1, std::string(vocabulary[random() % 6])).bind(2, std::string(bundle ? bundle : ""));
      words.bind(3, std::string(bucket)).bind(4, static_cast<int>(random() % 5) + 1).run();
      words.reset();
    }
    transaction.commit();
  };
  insertRows(4000);

  const auto compareAll = [&](const char* stage) {
    const char* previousZone = std::getenv("TZ");
    const std::string restore = previousZone ? previousZone : "";
    for (const char* zone : {"UTC", "Europe/Berlin", "Asia/Kolkata", "America/St_Johns"}) {
      SCOPED_TRACE(std::string(stage) + " " + zone);
      setenv("TZ", zone, 1);
      tzset();
      auto calendar = std::make_shared<LocalCalendar>(zone);
      InputStatisticsQueries q({[&] { return dir.path(); }, calendar, &preferences});
      auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadOnly});
      PlainStatements plain(db, *calendar);
      const auto midnight = [&](int day) { return *calendar->parseTimestamp("2026-03-" + std::to_string(day) + "T00:00:00"); };
      // Ragged ends, whole local days, and an hour and a half.
      const std::pair<Date, Date> ranges[] = {
          {at(start + 3600.5), at(start + 2.5 * 86400)},
          {midnight(28), dateFromSeconds(secondsSince1970(midnight(31)) - 1)},
          {at(start + 40000), at(start + 45400)},
      };
      for (const auto& [from, to] : ranges) {
        for (bool hourly : {true, false}) {
          const auto expected = plain.intensity(from, to, hourly);
          const auto points = q.fetchTypingIntensity(from, to, hourly);
          ASSERT_EQ(points.size(), expected.size()) << (hourly ? "hourly" : "minutes");
          for (std::size_t i = 0; i < points.size(); ++i) {
            std::string text = expected[i].first;
            text[10] = 'T';
            EXPECT_EQ(points[i].date, calendar->parseTimestamp(text)) << expected[i].first;
            EXPECT_EQ(points[i].count, expected[i].second) << expected[i].first;
          }
        }
        std::vector<std::pair<int, int>> keys;
        for (const auto& row : q.fetchTopKeyCodes(from, to, 25)) keys.emplace_back(row.keyCode, row.count);
        EXPECT_EQ(keys, plain.keys(from, to));
        EXPECT_EQ(q.fetchInputBundleIDs(from, to), plain.apps(from, to));
        EXPECT_EQ(q.fetchInputScreenIDs(from, to), plain.screens(from, to));
        for (const std::optional<std::string>& bundle : {std::optional<std::string>(), std::optional<std::string>("b.two")}) {
          std::map<std::string, int> bins;
          for (const auto& bin : q.fetchCursorHeatmapBins(from, to, std::nullopt, bundle)) bins[bin.id()] = bin.samples;
          EXPECT_EQ(bins, plain.bins(from, to, bundle)) << bundle.value_or("all apps");
        }
        std::vector<std::pair<std::string, int>> words;
        for (const auto& row : q.fetchTopTypedWords(from, to, std::nullopt, 20)) words.emplace_back(row.word, row.count);
        EXPECT_EQ(words, plain.words(from, to));
      }
      ASSERT_FALSE(plain.apps(ranges[0].first, ranges[0].second).empty());
    }
    setenv("TZ", restore.c_str(), 1);
    tzset();
  };

  compareAll("before the schema steps");
  {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadOnly});
    EXPECT_EQ(userVersionOf(db), 0) << "the queries leave the steps to the writers";
  }
  HistoryStore::ensureInputTrackingSchema(path);  // as a flush or a prune does
  {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadOnly});
    EXPECT_GT(userVersionOf(db), 0);
  }
  compareAll("after the schema steps");
  // Writes under the triggers: more rows, a prune, changed rows.
  insertRows(1500);
  {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    auto prune = db.prepare("DELETE FROM mouse_events WHERE ts < ?");
    prune.bind(1, start + 86400).run();
    db.execute("UPDATE keystroke_events SET ts = ts + 61.5 WHERE id % 13 = 0;"
               "UPDATE keystroke_events SET key_code = (key_code + 3) % 40 WHERE id % 19 = 0;"
               "DELETE FROM keystroke_events WHERE id % 17 = 0;"
               "UPDATE mouse_events SET bundle_id = 'c.three' WHERE id % 7 = 0;"
               "UPDATE mouse_events SET ts = ts + 5000 WHERE id % 11 = 0;"
               "DELETE FROM cursor_heatmap_bins WHERE bin_x = 3;"
               "DELETE FROM typed_words WHERE word = 'merge' AND count > 3;"
               "UPDATE OR IGNORE typed_words SET hour_bucket = '2026-03-30 12:00' WHERE word = 'focus' AND count = 2;"
               "UPDATE OR IGNORE cursor_heatmap_bins SET hour_bucket = '2026-03-30 12:00' WHERE bin_x = 4 AND bin_y = 4;");
  }
  compareAll("after writes under the triggers");
}

TEST(InputStatisticsQueriesErrors, MissingDatabaseIsCreatedAndFailuresAreErrors) {
  testing::TempDir dir;
  InMemoryPreferencesStore prefs;
  InputStatisticsQueries q({[&] { return dir.path(); }, std::make_shared<LocalCalendar>("UTC"), &prefs});
  EXPECT_TRUE(q.fetchRawMouseEvents(at(0), at(2e9), 10).empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "input-tracking.db"));

  // A missing index named by INDEXED BY is an error, never an empty list.
  sql::Database::open(dir / "input-tracking.db", {.mode = sql::OpenMode::ReadWrite})
      .execute("DROP INDEX idx_mev_screen_ts");
  // The schema step recreates it, so break the file instead.
  testing::writeFile(dir / "input-tracking.db", std::string(4096, 'x'));
  try {
    q.fetchInputScreenIDs(at(0), at(1));
    FAIL() << "expected an error";
  } catch (const ScreenTimeDataError& error) {
    EXPECT_EQ(error.kind(), ScreenTimeDataError::Kind::sqlite);
    EXPECT_EQ(error.path(), (dir / "input-tracking.db").string());
  }
}

}  // namespace
}  // namespace kelvra
