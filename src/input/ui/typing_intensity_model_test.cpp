#include "typing_intensity_model.h"

#include <gtest/gtest.h>

#include "input_ui_test_support.h"

namespace kelvra {
namespace {

using testing::FakeInputData;

constexpr double kDayStart = 1772409600;  // 2026-03-02 00:00 UTC

Date at(double seconds) {
  return dateFromSeconds(seconds);
}

TEST(TypingIntensityModelTest, ADayUsesMinutesAndAnythingLongerHours) {
  EXPECT_FALSE(TypingIntensityModel::usesHourlyBuckets(at(kDayStart), at(kDayStart + 86400)));
  EXPECT_TRUE(TypingIntensityModel::usesHourlyBuckets(at(kDayStart), at(kDayStart + 86401)));

  testing::ScreenWorld world;
  FakeInputData::Answers answers;
  answers.intensity = {{at(kDayStart + 600), 12}, {at(kDayStart + 660), 30}};
  world.data->set(answers);
  world.filter.setRange(at(kDayStart), at(kDayStart + 86400));
  TypingIntensityModel model;
  model.setContext(world.context.get());
  model.start();
  EXPECT_EQ(model.subtitle(),
            QStringLiteral("Keystrokes per minute in this range. Counts only — no characters."));
  ASSERT_TRUE(testing::waitUntil([&] { return model.hasResult() && !model.isLoading(); }));
  EXPECT_FALSE(world.data->lastHourly());
  ASSERT_TRUE(model.hasPoints());
  EXPECT_EQ(model.currentSeries()->bucketSeconds, 60);
  EXPECT_EQ(model.currentSeries()->maxCount, 30);
  EXPECT_EQ(model.axisLabels().front(), QStringLiteral("12a"));

  world.filter.setRange(at(kDayStart), at(kDayStart + 86401));
  ASSERT_TRUE(testing::waitUntil(
      [&] { return world.data->calls("intensity") == 2 && !model.isLoading(); }));
  EXPECT_TRUE(world.data->lastHourly());
  EXPECT_TRUE(model.hourly());
  EXPECT_EQ(model.subtitle(),
            QStringLiteral("Keystrokes per hour in this range. Counts only — no characters."));

  world.data->set({});
  world.filter.incrementRefreshToken();
  ASSERT_TRUE(testing::waitUntil(
      [&] { return world.data->calls("intensity") == 3 && !model.isLoading(); }));
  EXPECT_FALSE(model.hasPoints()) << "No keystroke data yet.";
}

TEST(TypingIntensityModelTest, BarsSitOnTheirBucketsInsideTheRange) {
  // Two minutes with keystrokes in a day: narrow bars at their minutes.
  const auto series = IntensitySeries::make({{at(kDayStart + 3600), 10}, {at(kDayStart + 3660), 5}},
                                            at(kDayStart), at(kDayStart + 86400), false);
  EXPECT_EQ(series.domainStart, kDayStart);
  EXPECT_EQ(series.domainEnd, kDayStart + 86400);
  EXPECT_EQ(series.slotSeconds, 60);
  const QRectF plot(40, 0, 1440, 100);
  const QRectF first = series.barRect(0, plot, 10);
  EXPECT_NEAR(first.center().x(), 40 + 60.5, 1e-6);
  EXPECT_NEAR(first.width(), 1.0, 1e-6) << "at least a pixel";
  EXPECT_EQ(first.height(), 100);
  EXPECT_EQ(series.barRect(1, plot, 10).height(), 50);

  // Points outside the range widen the domain so every bar shows; a series
  // spaced wider than its bucket gets bars as wide as its spacing.
  const auto hourly = IntensitySeries::make({{at(kDayStart - 7200), 3}, {at(kDayStart - 3600), 4}},
                                            at(kDayStart), at(kDayStart + 600), false);
  EXPECT_EQ(hourly.slotSeconds, 3600);
  EXPECT_LT(hourly.domainStart, kDayStart - 7200);
  const QRectF wide = hourly.barRect(0, QRectF(0, 0, 1000, 100), 4);
  EXPECT_GE(wide.left(), 0);
  EXPECT_GT(wide.width(), 200);
}

// The shell's refresh moves a following range's end to now and bumps the
// token; the card reads up to the new end, once per change.
TEST(TypingIntensityModelTest, EachNewRangeOrTokenLoadsOnceUpToTheRangeEnd) {
  testing::ScreenWorld world;
  TypingIntensityModel model;
  model.setContext(world.context.get());
  model.start();
  ASSERT_TRUE(testing::waitUntil([&] { return model.hasResult() && !model.isLoading(); }));
  EXPECT_EQ(world.data->calls("intensity"), 1);

  world.filter.setRange(at(kDayStart), at(kDayStart + 3600));
  Q_EMIT world.filter.rangeChanged();  // a step that signals twice
  ASSERT_TRUE(testing::waitUntil([&] { return !model.isLoading(); }));
  EXPECT_EQ(world.data->calls("intensity"), 2);
  EXPECT_EQ(world.data->lastIntensityEnd(), at(kDayStart + 3600));

  world.filter.incrementRefreshToken();
  Q_EMIT world.filter.rangeChanged();
  ASSERT_TRUE(testing::waitUntil([&] { return !model.isLoading(); }));
  EXPECT_EQ(world.data->calls("intensity"), 3);
}

// A failure's text stays until a result replaces it: the application's
// refresh keeps it while it loads (no flicker), a new range clears it at once.
TEST(TypingIntensityModelTest, AFailureShowsItsTextUntilARefreshResultOrANewRange) {
  testing::ScreenWorld world;
  FakeInputData::Answers failing;
  failing.fails = true;
  world.data->set(failing);
  TypingIntensityModel model;
  model.setContext(world.context.get());
  model.start();
  ASSERT_TRUE(
      testing::waitUntil([&] { return !model.errorMessage().isEmpty() && !model.isLoading(); }));

  auto gate = std::make_shared<testing::Gate>();
  world.data->set({});
  world.data->holdAt(gate);
  world.filter.incrementRefreshToken();
  EXPECT_TRUE(model.isRefreshing());
  EXPECT_FALSE(model.errorMessage().isEmpty());
  gate->open();
  ASSERT_TRUE(testing::waitUntil(
      [&] { return world.data->calls("intensity") == 2 && !model.isLoading(); }));
  EXPECT_TRUE(model.errorMessage().isEmpty());

  world.data->holdAt(nullptr);
  world.data->set(failing);
  world.filter.incrementRefreshToken();
  ASSERT_TRUE(
      testing::waitUntil([&] { return !model.errorMessage().isEmpty() && !model.isLoading(); }));
  world.filter.shiftDays(-1);
  EXPECT_FALSE(model.isRefreshing());
  EXPECT_TRUE(model.errorMessage().isEmpty());
}

}  // namespace
}  // namespace kelvra
