#include "export_automation/automation_schedule.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

namespace kelvra::ExportAutomationKit {
namespace {

using namespace std::chrono;
using nlohmann::json;
namespace DateMath = AutomationScheduleDateMath;

// Local wall time in Europe/Berlin (CET = UTC+1, CEST = UTC+2 from 31 March 2024).
AutomationDate berlin(year_month_day day, int hour, int minute = 0, bool summer = false) {
  return sys_days{day} + hours{hour - (summer ? 2 : 1)} + minutes{minute};
}

std::string systemZoneID() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  zone->getID(id);
  std::string text;
  id.toUTF8String(text);
  return text;
}

AutomationSchedule schedule(AutomationScheduleFrequency frequency,
                            std::optional<std::int64_t> lookback = std::nullopt,
                            std::optional<AutomationDate> lastExport = std::nullopt) {
  return AutomationSchedule(true, frequency, 9, 30, 3, lookback, "Europe/Berlin", lastExport);
}

TEST(AutomationScheduleTest, LookbackDaysAreClamped) {
  EXPECT_EQ(schedule(AutomationScheduleFrequency::daily).lookbackDays(), 1);
  EXPECT_EQ(schedule(AutomationScheduleFrequency::weekly).lookbackDays(), 7);
  EXPECT_EQ(schedule(AutomationScheduleFrequency::daily, 0).lookbackDays(), 1);
  EXPECT_EQ(schedule(AutomationScheduleFrequency::daily, -4).lookbackDays(), 1);
  EXPECT_EQ(schedule(AutomationScheduleFrequency::daily, 45).lookbackDays(), 30);
  auto s = schedule(AutomationScheduleFrequency::daily, 3);
  s.setLookbackDays(31);
  EXPECT_EQ(s.lookbackDays(), 30);
  EXPECT_EQ(intervalSeconds(AutomationScheduleFrequency::weekly), 604800.0);
}

TEST(AutomationScheduleTest, StoredFormDefaultsAndFailures) {
  const auto minimal = json::parse(
      R"({"isEnabled":true,"frequency":"weekly","preferredHour":9,"preferredMinute":30})");
  const auto decoded = minimal.get<AutomationSchedule>();
  EXPECT_EQ(decoded.weekday, 1);
  EXPECT_EQ(decoded.lookbackDays(), 7);
  EXPECT_EQ(decoded.timeZoneIdentifier, systemZoneID());
  EXPECT_FALSE(decoded.lastExportDate);

  auto ninety = minimal;
  ninety["lookbackDays"] = 90;
  EXPECT_EQ(ninety.get<AutomationSchedule>().lookbackDays(), 30);
  auto monthly = minimal;
  monthly["frequency"] = "monthly";
  EXPECT_ANY_THROW(monthly.get<AutomationSchedule>());
  auto noHour = minimal;
  noHour.erase("preferredHour");
  EXPECT_ANY_THROW(noHour.get<AutomationSchedule>());

  const auto withExport =
      schedule(AutomationScheduleFrequency::daily, 5, berlin(2024y / 3 / 7, 9, 30));
  const json encoded = withExport;
  EXPECT_EQ(encoded.get<AutomationSchedule>(), withExport);
  EXPECT_FALSE(json(schedule(AutomationScheduleFrequency::daily)).contains("lastExportDate"));
}

TEST(AutomationScheduleTest, UnknownTimeZoneFallsBackToTheSystemZone) {
  const AutomationSchedule unknown(true, AutomationScheduleFrequency::daily, 9, 30, 1, std::nullopt,
                                   "Mars/Olympus", std::nullopt);
  icu::UnicodeString id;
  unknown.calendar()->getTimeZone().getID(id);
  std::string text;
  id.toUTF8String(text);
  EXPECT_EQ(text, systemZoneID());
}

TEST(AutomationScheduleDateMathTest, DailyFireTimes) {
  const auto daily = schedule(AutomationScheduleFrequency::daily);
  const auto d = 2024y / 3 / 7;
  EXPECT_EQ(DateMath::nextFireDate(daily, berlin(d, 9, 29)), berlin(d, 9, 30));
  EXPECT_EQ(DateMath::latestFireDate(daily, berlin(d, 9, 29)), berlin(2024y / 3 / 6, 9, 30));
  EXPECT_EQ(DateMath::nextFireDate(daily, berlin(d, 9, 30)), berlin(2024y / 3 / 8, 9, 30));
  EXPECT_EQ(DateMath::latestFireDate(daily, berlin(d, 9, 30)), berlin(d, 9, 30));
}

TEST(AutomationScheduleDateMathTest, WeeklyIgnoresTheWeekday) {
  const auto weekly = schedule(AutomationScheduleFrequency::weekly);
  const auto d = 2024y / 3 / 7;  // a Thursday; the schedule's weekday 3 is Wednesday
  EXPECT_EQ(DateMath::latestFireDate(weekly, berlin(d, 10)), berlin(d, 9, 30));
  EXPECT_EQ(DateMath::nextFireDate(weekly, berlin(d, 10)), berlin(2024y / 3 / 14, 9, 30));
  EXPECT_EQ(DateMath::latestFireDate(weekly, berlin(d, 8)), berlin(2024y / 2 / 29, 9, 30));
}

TEST(AutomationScheduleDateMathTest, DaylightSavingChange) {
  const auto daily = schedule(AutomationScheduleFrequency::daily);
  // Summer time starts in the night from 30 to 31 March 2024.
  const auto latest = DateMath::latestFireDate(daily, berlin(2024y / 3 / 31, 9, 0, true));
  EXPECT_EQ(latest, berlin(2024y / 3 / 30, 9, 30));
  EXPECT_EQ(berlin(2024y / 3 / 31, 9, 30, true) - *latest, 23h);
  EXPECT_EQ(DateMath::nextFireDate(daily, berlin(2024y / 3 / 30, 10)),
            berlin(2024y / 3 / 31, 9, 30, true));

  // A calendar passed in wins over the schedule's own.
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar utc(icu::TimeZone::createTimeZone("UTC"), status);
  EXPECT_EQ(DateMath::latestFireDate(daily, sys_days{2024y / 3 / 7} + 10h, &utc),
            sys_days{2024y / 3 / 7} + 9h + 30min);
}

TEST(AutomationScheduleDateMathTest, LookbackAndWindow) {
  const auto weekly = schedule(AutomationScheduleFrequency::weekly, 7);
  const auto fire = berlin(2024y / 4 / 3, 13, 17, true);
  const auto dates = DateMath::lookbackDates(weekly, fire);
  ASSERT_EQ(dates.size(), 7u);
  EXPECT_EQ(dates.front(), berlin(2024y / 3 / 27, 0));
  EXPECT_EQ(dates[4], berlin(2024y / 3 / 31, 0));  // the day of the change starts at CET midnight
  EXPECT_EQ(dates[5], berlin(2024y / 4 / 1, 0, 0, true));
  EXPECT_EQ(dates.back(), berlin(2024y / 4 / 2, 0, 0, true));
  const auto window = DateMath::exportDateWindow(weekly, fire);
  EXPECT_EQ(window.fireDate, fire);
  EXPECT_EQ(window.dates, dates);
  EXPECT_EQ(window.dayCount(), 7);
  EXPECT_EQ(window.startDate(), dates.front());
  EXPECT_EQ(json(window).get<AutomationExportDateWindow>(), window);
  EXPECT_FALSE((AutomationExportDateWindow{fire, {}}.endDate()));
}

TEST(AutomationScheduleDateMathTest, CatchUp) {
  const auto d = 2024y / 3 / 14;
  const auto fire = berlin(d, 9, 30);
  const auto lookback =
      DateMath::lookbackDates(schedule(AutomationScheduleFrequency::weekly, 7), fire);
  auto withLast = [&](std::optional<AutomationDate> last) {
    return DateMath::catchUpDates(schedule(AutomationScheduleFrequency::weekly, 7, last), fire);
  };
  EXPECT_EQ(withLast(std::nullopt), lookback);
  EXPECT_TRUE(withLast(berlin(d, 9, 30)).empty());
  EXPECT_EQ(withLast(berlin(2024y / 3 / 13, 9, 30)),
            std::vector<AutomationDate>{berlin(2024y / 3 / 13, 0)});
  EXPECT_EQ(withLast(berlin(2024y / 2 / 13, 9, 30)), lookback);
  EXPECT_TRUE(withLast(berlin(2024y / 3 / 15, 9, 30)).empty());
  EXPECT_EQ(withLast(berlin(2024y / 3 / 11, 9, 30)).size(), 3u);
}

TEST(AutomationScheduleDateMathTest, DayStarts) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar utc(icu::TimeZone::createTimeZone("UTC"), status);
  const AutomationDate start = sys_days{2024y / 2 / 28};
  EXPECT_EQ(DateMath::dayStarts(start, sys_days{2024y / 3 / 1}, utc).size(), 3u);
  EXPECT_EQ(DateMath::dayStarts(start, start, utc).size(), 1u);
  EXPECT_TRUE(DateMath::dayStarts(start + 1h, start, utc).empty());
}

}  // namespace
}  // namespace kelvra::ExportAutomationKit
