#include "input_card_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/qt/executors.h"
#include "cursor_heatmap_model.h"
#include "input/input_statistics_queries.h"
#include "input/input_tracking_services.h"
#include "input_ui_test_support.h"
#include "store/local_calendar.h"
#include "tests/support/temp_dir.h"
#include "top_typed_words_model.h"
#include "typing_intensity_model.h"

namespace kelvra {
namespace {

constexpr double kFilterDay = 1772409600;  // 2026-03-02 00:00 UTC, the fake filter's day

// The data service as the application builds it, for the input operations:
// the live queries over input-tracking.db in `folder`.
class LiveInputData final : public EmptyScreenTimeDataService {
 public:
  explicit LiveInputData(InputStatisticsQueries queries) : m_queries(std::move(queries)) {}
  std::vector<CursorHeatmapBin> fetchCursorHeatmapBins(
      Date from, Date to, std::optional<int> screen,
      const std::optional<std::string>& bundle) override {
    return m_queries.fetchCursorHeatmapBins(from, to, screen, bundle);
  }
  std::vector<TypedWordRow> fetchTopTypedWords(Date from, Date to,
                                               const std::optional<std::string>& bundle,
                                               int limit) override {
    return m_queries.fetchTopTypedWords(from, to, bundle, limit);
  }
  std::vector<TypedKeyRow> fetchTopKeyCodes(Date from, Date to, int limit) override {
    return m_queries.fetchTopKeyCodes(from, to, limit);
  }
  std::vector<IntensityPoint> fetchTypingIntensity(Date from, Date to, bool hourly) override {
    return m_queries.fetchTypingIntensity(from, to, hourly);
  }
  std::vector<int> fetchInputScreenIDs(Date from, Date to) override {
    return m_queries.fetchInputScreenIDs(from, to);
  }
  std::vector<std::string> fetchInputBundleIDs(Date from, Date to) override {
    return m_queries.fetchInputBundleIDs(from, to);
  }
  std::vector<ClickLocation> fetchClickLocations(Date from, Date to, std::optional<int> screen,
                                                 const std::optional<std::string>& bundle,
                                                 int limit) override {
    return m_queries.fetchClickLocations(from, to, screen, bundle, limit);
  }

 private:
  InputStatisticsQueries m_queries;
};

// The cards over the live input services and queries: keys and pointer
// moves recorded while the screen is open appear after the application's
// next refresh, the words and heat-map cells too (each flush counts what it
// wrote; the minute's aggregation pass is not waited for), and no card goes
// back to its loading state or shows its busy mark for the refresh.
TEST(InputCardModelTest, InputRecordedWhileShownAppearsAfterOneRefresh) {
  kelvra::testing::TempDir dir;
  testing::ScreenWorld world;
  world.preferences->setString(InputTrackingKeys::kKeystrokeLevel, "fullContent");
  world.preferences->setString(InputTrackingKeys::kCursorLevel, "heatmapAndClicks");
  ManualClock clock(kFilterDay + 12 * 3600);
  auto calendar = std::make_shared<LocalCalendar>("UTC");
  const auto folder = dir.path();

  platform::FakeInputCaptureSource capture;
  platform::FakeSecureInputSource noPasswordField;
  auto queue = std::make_shared<SerialQueue>(QStringLiteral("kelvra.input-event-flush"));
  InputEventTracker::Dependencies deps;
  deps.environment = {world.preferences, &clock, [folder] { return folder; }, queue, calendar};
  deps.capture = &capture;
  deps.context = [] { return InputCaptureContext{std::string("org.example.Editor"), true}; };
  deps.secureInput = &noPasswordField;
  deps.deviceId = [] { return std::string("test-device"); };
  deps.flushDelayMs = 50;
  InputTrackingServices services(deps);
  services.start();
  world.environment.dataService = std::make_shared<LiveInputData>(
      InputStatisticsQueries({[folder] { return folder; }, calendar, world.preferences.get()}));

  TopTypedWordsModel words, keys;
  TypingIntensityModel intensity;
  CursorHeatmapModel heatmap;
  words.setKeystrokeLevel(QStringLiteral("fullContent"));
  keys.setKeystrokeLevel(QStringLiteral("fullContent"));
  keys.setMode(QStringLiteral("keys"));
  const std::vector<InputCardModel*> cards{&words, &keys, &intensity, &heatmap};
  bool busyOrLoading = false;
  for (InputCardModel* card : cards) {
    card->setContext(world.context.get());
    card->start();
  }
  const auto settled = [&] {
    return words.hasResult() && keys.hasResult() && intensity.hasResult() && heatmap.hasResult() &&
           std::none_of(cards.begin(), cards.end(),
                        [](InputCardModel* card) { return card->isLoading(); });
  };
  ASSERT_TRUE(testing::waitUntil(settled));
  EXPECT_TRUE(words.isEmpty());
  EXPECT_TRUE(keys.isEmpty());
  EXPECT_FALSE(intensity.hasPoints());
  EXPECT_TRUE(heatmap.isEmpty());
  for (InputCardModel* card : cards) {
    QObject::connect(card, &InputCardModel::isLoadingChanged, [&busyOrLoading, card] {
      busyOrLoading = busyOrLoading || (card->isLoading() && !card->isRefreshing());
    });
  }

  // "hello " in the fixed key-code space, and a pointer move.
  for (const auto& [code, text] : std::vector<std::pair<int, const char*>>{
           {4, "h"}, {14, "e"}, {37, "l"}, {37, "l"}, {31, "o"}, {49, " "}}) {
    capture.key({code, 0, std::string(text)});
  }
  capture.pointer({0, 0, 100, 100, 0});
  // Written and counted on the queue once the flush delay has passed.
  ASSERT_TRUE(
      testing::waitUntil([&] { return services.tracker().recorder().bufferedKeystrokes() == 0; }));
  ASSERT_TRUE(queue->waitForIdle(10000));

  clock.advanceSeconds(60);
  world.filter.incrementRefreshToken();
  ASSERT_TRUE(testing::waitUntil(settled));
  ASSERT_EQ(words.rows()->rows().size(), 1u);
  EXPECT_EQ(words.rows()->rows().front().label, QStringLiteral("hello"));
  ASSERT_FALSE(keys.isEmpty());
  EXPECT_EQ(keys.rows()->rows().front().label, QStringLiteral("L"));
  EXPECT_EQ(keys.rows()->rows().front().countText, QStringLiteral("2"));
  ASSERT_TRUE(intensity.hasPoints());
  EXPECT_EQ(intensity.currentSeries()->maxCount, 6);
  EXPECT_FALSE(heatmap.isEmpty());
  EXPECT_FALSE(busyOrLoading);
  services.stop();
}

}  // namespace
}  // namespace kelvra
