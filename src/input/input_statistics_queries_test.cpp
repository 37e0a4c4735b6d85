#include "input/input_statistics_queries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "input/input_test_support.h"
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
