#include "store/local_calendar.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(LocalCalendar, TimestampsRoundTripInTheZone) {
  const LocalCalendar berlin("Europe/Berlin", 2);
  const auto date = berlin.parseTimestamp("2024-03-31T03:30:00");
  ASSERT_TRUE(date);
  EXPECT_EQ(berlin.formatTimestamp(*date), "2024-03-31T03:30:00");
  EXPECT_EQ(secondsSince1970(*date), 1711848600);  // 01:30 UTC, summer time
  EXPECT_EQ(berlin.formatDayKey(*date), "2024-03-31");
  EXPECT_EQ(berlin.hour(*date), 3);
  EXPECT_EQ(berlin.weekday(*date), 0);  // Sunday
}

TEST(LocalCalendar, StrictTimestampParsing) {
  const LocalCalendar utc("UTC", 1);
  for (const char* bad : {"2024-02-30T10:00:00", "2024-13-01T10:00:00", "2024-01-01 10:00:00", "2024-01-01T24:00:00",
                          "2024-1-01T10:00:00", "", "yesterday", "2024-01-01T10:00:00Z"}) {
    EXPECT_FALSE(utc.parseTimestamp(bad)) << bad;
  }
  EXPECT_TRUE(utc.parseTimestamp("2024-02-29T23:59:59"));
}

TEST(LocalCalendar, DaysAcrossDaylightSavingChanges) {
  const LocalCalendar ny("America/New_York", 1);
  const auto morning = *ny.parseTimestamp("2024-03-10T12:00:00");  // spring forward day: 23 hours
  const auto start = ny.startOfDay(morning);
  const auto next = *ny.addDays(start, 1);
  EXPECT_EQ(ny.formatTimestamp(start), "2024-03-10T00:00:00");
  EXPECT_EQ(ny.formatTimestamp(next), "2024-03-11T00:00:00");
  EXPECT_EQ(secondsSince1970(next) - secondsSince1970(start), 23 * 3600);
  const auto fall = ny.startOfDay(*ny.parseTimestamp("2024-11-03T20:00:00"));
  EXPECT_EQ(secondsSince1970(*ny.addDays(fall, 1)) - secondsSince1970(fall), 25 * 3600);
}

TEST(LocalCalendar, WeekMonthYearStarts) {
  const LocalCalendar monday("UTC", 2);
  const LocalCalendar sunday("UTC", 1);
  const auto date = *monday.parseTimestamp("2024-03-13T15:00:00");  // a Wednesday
  EXPECT_EQ(monday.formatTimestamp(monday.startOfWeek(date)), "2024-03-11T00:00:00");
  EXPECT_EQ(sunday.formatTimestamp(sunday.startOfWeek(date)), "2024-03-10T00:00:00");
  EXPECT_EQ(monday.formatTimestamp(monday.startOfMonth(date)), "2024-03-01T00:00:00");
  EXPECT_EQ(monday.formatTimestamp(monday.startOfYear(date)), "2024-01-01T00:00:00");
}

TEST(LocalCalendar, DayKeys) {
  const LocalCalendar utc("UTC", 1);
  EXPECT_EQ(utc.formatTimestamp(*utc.parseDayKey("2024-01-31")), "2024-01-31T00:00:00");
  EXPECT_EQ(utc.formatTimestamp(*utc.parseDayKey("2024--01-31")), "2024-01-31T00:00:00");  // empty pieces dropped
  for (const char* bad : {"2024-01", "2024-01-31-1", "2024-x-31", "", "2024-01-31T00"}) {
    EXPECT_FALSE(utc.parseDayKey(bad)) << bad;
  }
}

}  // namespace
}  // namespace kelvra
