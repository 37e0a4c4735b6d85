#include "app/global_filter_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// Wall-clock instants in the calendar's zone.
Date at(const LocalCalendar& calendar, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *calendar.dateFromComponents(y, mo, d, h, mi, s);
}

struct Fixture {
  explicit Fixture(const char* zone = "UTC") : calendar(std::string(zone)) {
    clock.set(at(calendar, 2026, 5, 15, 14, 0));
    store = std::make_unique<GlobalFilterStore>(clock, calendar);
  }
  std::string stamp(Date date) const { return calendar.formatTimestamp(date); }
  LocalCalendar calendar;
  ManualClock clock;
  std::unique_ptr<GlobalFilterStore> store;
};

TEST(GlobalFilterStoreTest, StartsOnToday) {
  Fixture f;
  EXPECT_EQ(f.stamp(f.store->start()), "2026-05-15T00:00:00");
  EXPECT_EQ(f.stamp(f.store->end()), "2026-05-15T14:00:00");
  EXPECT_EQ(f.store->timeGranularity(), TimeGranularity::day);
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Today"));
  EXPECT_TRUE(f.store->isFollowingCurrent());
}

TEST(GlobalFilterStoreTest, WeekStepsBackAndForward) {
  Fixture f;
  f.store->setTimeGranularity(TimeGranularity::week);
  f.store->jumpToCurrentPeriod(TimeGranularity::week);
  EXPECT_EQ(f.stamp(f.store->start()), "2026-05-09T00:00:00");
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Last 7 Days"));

  f.store->goToPreviousPeriod();
  EXPECT_EQ(f.stamp(f.store->start()), "2026-05-02T00:00:00");
  EXPECT_EQ(f.stamp(f.store->end()), "2026-05-08T23:59:59");
  EXPECT_FALSE(f.store->isFollowingCurrent());
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("May 2 \u2013 May 8"));

  f.store->goToNextPeriod();
  EXPECT_EQ(f.stamp(f.store->start()), "2026-05-09T00:00:00");
  EXPECT_TRUE(f.store->isFollowingCurrent());

  f.clock.advanceSeconds(600);
  f.store->goToNextPeriod();  // never past the current period; the end moves to now
  EXPECT_EQ(f.stamp(f.store->start()), "2026-05-09T00:00:00");
  EXPECT_EQ(f.stamp(f.store->end()), "2026-05-15T14:10:00");
}

TEST(GlobalFilterStoreTest, DayLabels) {
  Fixture f;
  f.store->goToPreviousPeriod();
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Yesterday"));
  f.store->goToPreviousPeriod();
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Wed, May 13"));
  f.store->setRange(at(f.calendar, 2025, 5, 13), at(f.calendar, 2025, 5, 13, 23, 59, 59));
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Tue, May 13, 2025"));
  f.store->setRange(at(f.calendar, 2026, 5, 14), at(f.calendar, 2026, 5, 14, 23, 59, 59));
  f.store->goToNextPeriod();
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Today"));
  EXPECT_TRUE(f.store->isFollowingCurrent());
}

TEST(GlobalFilterStoreTest, SpanLabelsAcrossYears) {
  Fixture f;
  f.store->setTimeGranularity(TimeGranularity::month);
  f.store->setRange(at(f.calendar, 2025, 12, 3), at(f.calendar, 2026, 1, 1, 23, 59, 59));
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Dec 3, 2025 \u2013 Jan 1, 2026"));
  f.store->setRange(at(f.calendar, 2025, 3, 1), at(f.calendar, 2025, 3, 30, 23, 59, 59));
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Mar 1 \u2013 Mar 30, 2025"));
}

// The range under the titles reads in the user's locale: its words and its
// order of day, month and year.
TEST(GlobalFilterStoreTest, DateRangeDescriptionFollowsTheLocale) {
  Fixture f;
  f.store->setRange(at(f.calendar, 2025, 12, 3), at(f.calendar, 2026, 1, 1, 23, 59, 59));
  const struct {
    const char* locale;
    const char* text;
  } cases[] = {
      {"en_US", "Dec 3, 2025 \u2013 Jan 1, 2026"},
      {"de_DE", "03.12.2025 \u2013 01.01.2026"},
      {"ja_JP", "2025/12/03 \u2013 2026/01/01"},
  };
  for (const auto& c : cases) {
    f.store->setDateLocale(kit::DateTimeLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(f.store->dateRangeDescription(), QString::fromUtf8(c.text)) << c.locale;
  }
}

TEST(GlobalFilterStoreTest, DayChangeMovesOnlyAFollowingRange) {
  Fixture f;
  QSignalSpy token(f.store.get(), &GlobalFilterStore::refreshTokenChanged);
  f.store->refreshIfFollowingCurrent();
  EXPECT_EQ(token.count(), 0);  // still today
  f.clock.advanceSeconds(12 * 3600);
  f.store->refreshIfFollowingCurrent();
  EXPECT_EQ(f.stamp(f.store->start()), "2026-05-16T00:00:00");
  EXPECT_EQ(f.store->refreshToken(), 1);

  f.store->goToPreviousPeriod();
  f.clock.advanceSeconds(24 * 3600);
  f.store->refreshIfFollowingCurrent();
  EXPECT_EQ(f.store->refreshToken(), 1);
}

// "Today" and "Last 7 Days" end at the moment of each refresh; a range the
// user stepped away from keeps its end.
TEST(GlobalFilterStoreTest, RefreshMovesTheEndOfAFollowingRangeToNow) {
  Fixture f;
  f.store->setTimeGranularity(TimeGranularity::week);
  f.store->jumpToCurrentPeriod(TimeGranularity::week);
  QSignalSpy range(f.store.get(), &GlobalFilterStore::rangeChanged);
  QSignalSpy token(f.store.get(), &GlobalFilterStore::refreshTokenChanged);
  // Listeners see the new end and the new token together.
  std::vector<std::string> endsSeenWithToken;
  QObject::connect(f.store.get(), &GlobalFilterStore::rangeChanged, [&] {
    endsSeenWithToken.push_back(f.stamp(f.store->end()) + " #" + std::to_string(f.store->refreshToken()));
  });

  f.clock.advanceSeconds(25 * 60);
  f.store->incrementRefreshToken();
  EXPECT_EQ(f.stamp(f.store->start()), "2026-05-09T00:00:00");
  EXPECT_EQ(f.stamp(f.store->end()), "2026-05-15T14:25:00");
  EXPECT_EQ(f.stamp(f.store->snapshot().endDate), "2026-05-15T14:25:00");
  EXPECT_EQ(range.count(), 1);
  EXPECT_EQ(token.count(), 1);
  EXPECT_EQ(endsSeenWithToken, std::vector<std::string>{"2026-05-15T14:25:00 #1"});
  EXPECT_EQ(f.store->rangeLabel(), QStringLiteral("Last 7 Days"));

  f.store->goToPreviousPeriod();
  const Date end = f.store->end();
  range.clear();
  f.clock.advanceSeconds(3600);
  f.store->incrementRefreshToken();
  EXPECT_EQ(f.store->end(), end);
  EXPECT_EQ(range.count(), 0);
  EXPECT_EQ(f.store->refreshToken(), 2);
}

TEST(GlobalFilterStoreTest, PeriodsKeepWallClockAcrossDaylightSaving) {
  Fixture f("Europe/Berlin");
  f.clock.set(at(f.calendar, 2026, 3, 31, 12, 0));
  f.store->setTimeGranularity(TimeGranularity::week);
  f.store->jumpToCurrentPeriod(TimeGranularity::week);
  EXPECT_EQ(f.stamp(f.store->start()), "2026-03-25T00:00:00");
  f.store->goToPreviousPeriod();
  EXPECT_EQ(f.stamp(f.store->start()), "2026-03-18T00:00:00");
  EXPECT_EQ(f.stamp(f.store->end()), "2026-03-24T23:59:59");
  f.store->goToNextPeriod();
  EXPECT_EQ(f.stamp(f.store->start()), "2026-03-25T00:00:00");
}

TEST(GlobalFilterStoreTest, SnapshotsAndAdvancedFilters) {
  Fixture f;
  const FilterSnapshot before = f.store->snapshot();
  f.store->setSelectedApps({"firefox-esr"});
  f.store->setMaxDurationSeconds(600.0);
  EXPECT_TRUE(before.selectedApps.empty());
  EXPECT_EQ(f.store->snapshot().selectedApps.count("firefox-esr"), 1u);
  EXPECT_TRUE(f.store->hasAdvancedTimeFilters());
  QSignalSpy advanced(f.store.get(), &GlobalFilterStore::advancedTimeFiltersChanged);
  f.store->clearAdvancedTimeFilters();
  EXPECT_FALSE(f.store->hasAdvancedTimeFilters());
  f.store->clearAdvancedTimeFilters();  // notifies even when already empty
  EXPECT_EQ(advanced.count(), 2);
}

}  // namespace
}  // namespace kelvra
