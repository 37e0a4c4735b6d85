#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "demo/demo_screen_time_data_service.h"

namespace kelvra {
namespace {

const LocalCalendar& utc() {
  static const LocalCalendar calendar("UTC", 2);
  return calendar;
}

Date at(int year, int month, int day, int hour, int minute, int second = 0) {
  return *utc().dateFromComponents(year, month, day, hour, minute, second);
}

// Wednesday 11 March 2026.
const Date kWednesday10 = at(2026, 3, 11, 10, 0);

std::vector<DemoUsageSession> sessionsOf(const std::vector<DemoUsageSession>& all,
                                         const std::string& app, Date from, Date to) {
  std::vector<DemoUsageSession> found;
  for (const auto& session : all) {
    if (session.appName == app && session.startTime >= from && session.startTime < to)
      found.push_back(session);
  }
  return found;
}

struct Expected {
  const char* app;
  Date start;
  double seconds;
};

void expectContains(const std::vector<DemoUsageSession>& all, const std::vector<Expected>& table) {
  for (const auto& row : table) {
    const bool found = std::any_of(all.begin(), all.end(), [&](const DemoUsageSession& session) {
      return session.appName == row.app && session.startTime == row.start &&
             session.durationSeconds == row.seconds;
    });
    EXPECT_TRUE(found) << row.app << " at " << utc().formatTimestamp(row.start) << " for "
                       << row.seconds;
  }
}

TEST(DemoSessionGenerator, SameClockGivesTheSameSortedList) {
  const auto first = DemoScreenTimeDataService::generateSessions(kWednesday10, utc());
  EXPECT_EQ(first, DemoScreenTimeDataService::generateSessions(kWednesday10, utc()));
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end(), [](const auto& a, const auto& b) {
    return a.startTime < b.startTime;
  }));
  EXPECT_LE(first.size(), 1000u);
  for (const auto& session : first) EXPECT_GE(session.durationSeconds, 300) << session.appName;
}

TEST(DemoSessionGenerator, TemplateSessionsOfTodayYesterdayAndTheFirstDay) {
  const auto all = DemoScreenTimeDataService::generateSessions(kWednesday10, utc());
  expectContains(
      all, {
               // Today, multiplier 0.75, minute 11 × i mod 50.
               {"org.gnome.Terminal", at(2026, 3, 11, 9, 0), 3240},
               {"firefox-esr", at(2026, 3, 11, 10, 11), 1530},
               {"org.gnome.Calendar", at(2026, 3, 11, 15, 5), 1395},
               {"org.gnome.Rhythmbox3", at(2026, 3, 11, 17, 49), 990},
               {"org.gnome.Shotwell", at(2026, 3, 11, 20, 38), 540},
               {"org.gnome.Nautilus", at(2026, 3, 11, 21, 10), 810},
               // Yesterday, a Tuesday.
               {"org.gnome.Terminal", at(2026, 3, 10, 9, 1), 4536},
               {"org.gnome.Rhythmbox3", at(2026, 3, 10, 17, 0), 1386},  // (11 × 9 + 1) mod 50 = 0
               {"org.gnome.Todo", at(2026, 3, 10, 16, 17), 1080},       // multiplier 0.75
           });
  // Day −89 (12 December 2025, a Friday) opens the list.
  const auto& earliest = all.front();
  EXPECT_EQ(earliest.appName, "org.gnome.Terminal");
  EXPECT_EQ(earliest.startTime, at(2025, 12, 12, 9, 39));
  EXPECT_DOUBLE_EQ(earliest.durationSeconds, 5832);
}

TEST(DemoSessionGenerator, WeekendDropsShortTemplates) {
  // Sunday 15 March 2026 at 23:00: today is a weekend day with multiplier 0.75.
  const auto all = DemoScreenTimeDataService::generateSessions(at(2026, 3, 15, 23, 0), utc());
  const Date today = at(2026, 3, 15, 0, 0);
  const Date tomorrow = at(2026, 3, 16, 0, 0);
  EXPECT_TRUE(
      sessionsOf(all, "org.gnome.Shotwell", at(2026, 3, 15, 20, 0), tomorrow).empty());  // 243 s
  EXPECT_TRUE(
      sessionsOf(all, "org.gnome.Nautilus", at(2026, 3, 15, 21, 0), tomorrow).empty());  // 364.5 s
  const auto music =
      sessionsOf(all, "org.gnome.Rhythmbox3", at(2026, 3, 15, 17, 49), at(2026, 3, 15, 17, 50));
  ASSERT_EQ(music.size(), 1u);
  EXPECT_DOUBLE_EQ(music[0].durationSeconds, 445.5);
  // A weekend first day: 2624.4 s.
  const auto weekendStart =
      DemoScreenTimeDataService::generateSessions(at(2026, 3, 12, 12, 0), utc());
  EXPECT_EQ(weekendStart.front().startTime, at(2025, 12, 13, 9, 39));  // a Saturday
  EXPECT_DOUBLE_EQ(weekendStart.front().durationSeconds, 2624.4);
  for (const auto& session : all) {
    if (session.startTime < today) {
      EXPECT_GT(session.durationSeconds, 420) << session.appName;
    }
  }
}

TEST(DemoSessionGenerator, RecentSessionsBeforeTenOClock) {
  const auto all = DemoScreenTimeDataService::generateSessions(kWednesday10, utc());
  expectContains(all, {
                          {"org.gnome.Terminal", at(2026, 3, 11, 9, 7), 2880},
                          {"firefox-esr", at(2026, 3, 11, 8, 45), 1080},
                          {"thunderbird", at(2026, 3, 11, 8, 7), 1860},
                          {"org.gnome.Fractal", at(2026, 3, 11, 7, 45), 720},
                          {"org.gnome.Gnote", at(2026, 3, 11, 7, 5), 2160},
                          {"org.gnome.Calendar", at(2026, 3, 11, 6, 38), 1200},
                          {"org.gnome.Todo", at(2026, 3, 11, 6, 4), 1440},
                          {"org.gnome.Evince", at(2026, 3, 11, 5, 52), 480},
                          {"org.gnome.Shotwell", at(2026, 3, 11, 5, 23), 1320},
                          {"org.gnome.Rhythmbox3", at(2026, 3, 11, 4, 57), 960},
                      });
  // Today also keeps all eleven templates, those after 10:00 included.
  const Date today = at(2026, 3, 11, 0, 0);
  const auto count =
      std::count_if(all.begin(), all.end(), [&](const auto& s) { return s.startTime >= today; });
  EXPECT_EQ(count, 21);
}

TEST(DemoSessionGenerator, RecentSessionsJustAfterMidnight) {
  struct Case {
    int hour, minute;
    std::vector<Expected> recent;
  };
  const std::vector<Case> cases = {
      {0, 20, {{"org.gnome.Terminal", at(2026, 3, 11, 0, 4), 600}}},
      {0, 3, {}},
      {1,
       0,
       {{"org.gnome.Terminal", at(2026, 3, 11, 0, 7), 2880},
        {"org.gnome.Rhythmbox3", at(2026, 3, 11, 0, 10), 960},
        {"org.gnome.Evince", at(2026, 3, 11, 0, 16), 480}}},
  };
  for (const auto& c : cases) {
    const auto all =
        DemoScreenTimeDataService::generateSessions(at(2026, 3, 11, c.hour, c.minute), utc());
    // Templates start at 09:00 at the earliest, so everything before that is recent.
    std::vector<DemoUsageSession> early;
    for (const auto& s : all) {
      if (s.startTime >= at(2026, 3, 11, 0, 0) && s.startTime < at(2026, 3, 11, 9, 0))
        early.push_back(s);
    }
    ASSERT_EQ(early.size(), c.recent.size()) << c.hour << ":" << c.minute;
    expectContains(early, c.recent);
  }
}

TEST(DemoSessionGenerator, HoursAreWallClockTimesOfTheCalendarsZone) {
  // Across the spring change of 29 March 2026 the templates keep their local hours.
  const LocalCalendar berlin("Europe/Berlin", 2);
  const Date now = *berlin.dateFromComponents(2026, 4, 1, 23, 30);
  const auto all = DemoScreenTimeDataService::generateSessions(now, berlin);
  std::set<int> terminalHours;
  for (const auto& session : all) {
    if (session.appName == "org.gnome.Terminal" &&
        berlin.startOfDay(session.startTime) != berlin.startOfDay(now)) {
      terminalHours.insert(berlin.hour(session.startTime));
    }
  }
  EXPECT_EQ(terminalHours, std::set<int>{9});
  EXPECT_EQ(all.front().startTime, *berlin.dateFromComponents(2026, 1, 2, 9, 39));
}

TEST(DemoSampleData, CategoryTableCoversEveryTemplateApp) {
  const auto categories = demoCategoryMap();
  EXPECT_EQ(categories.size(), 11u);
  for (const auto& row : demoAppTemplates())
    EXPECT_EQ(categories.count(row.appName), 1u) << row.appName;
  for (const auto& row : demoRecentSessions())
    EXPECT_EQ(categories.count(row.appName), 1u) << row.appName;
  EXPECT_EQ(categories.at("org.gnome.Terminal"), "Development");
  EXPECT_EQ(categories.at("org.gnome.Fractal"), "Communication");
  EXPECT_EQ(categories.at("org.gnome.Nautilus"), "System");
}

}  // namespace
}  // namespace kelvra
