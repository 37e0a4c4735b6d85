#include "export/settings/export_schedule.h"

#include <gtest/gtest.h>

#include <unicode/timezone.h>

#include "tests/support/temp_dir.h"

using namespace kelvra;
using namespace kelvra::testing;
using namespace std::chrono;

namespace {

// Pins ICU's default zone for one test.
class ZoneScope {
 public:
  explicit ZoneScope(const char* id) : m_saved(icu::TimeZone::createDefault()) {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
  }
  ~ZoneScope() { icu::TimeZone::adoptDefault(m_saved); }

 private:
  icu::TimeZone* m_saved;
};

ExportDate utc(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

ExportSchedule schedule(ScheduleFrequency frequency, int hour, int minute) {
  ExportSchedule s;
  s.frequency = frequency;
  s.hour = hour;
  s.minute = minute;
  s.sections.sections = {ExportSection::summary};
  return s;
}

}  // namespace

TEST(ExportSchedule, Descriptions) {
  EXPECT_EQ(schedule(ScheduleFrequency::daily, 0, 5).description(), "Daily at 12:05 AM");
  auto weekly = schedule(ScheduleFrequency::weekly, 13, 30);
  weekly.dayOfWeek = 2;
  EXPECT_EQ(weekly.description(), "Every Monday at 1:30 PM");
  weekly.dayOfWeek = 9;
  EXPECT_EQ(weekly.description(), "Every Sunday at 1:30 PM");
  auto monthly = schedule(ScheduleFrequency::monthly, 12, 0);
  EXPECT_EQ(monthly.description(), "Monthly on the 1st at 12:00 PM");
  const std::vector<std::pair<int, std::string>> ordinals{
      {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {13, "13th"},
      {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}, {111, "111th"}};
  for (const auto& [day, text] : ordinals) {
    monthly.dayOfMonth = day;
    EXPECT_EQ(monthly.description(), "Monthly on the " + text + " at 12:00 PM");
  }
}

TEST(ExportSchedule, DailyDueRules) {
  ZoneScope zone("UTC");
  auto daily = schedule(ScheduleFrequency::daily, 9, 0);
  const auto calendar = makeCurrentCalendar();
  EXPECT_EQ(daily.mostRecentOccurrence(utc(2025, 3, 5, 8, 59, 59), *calendar), utc(2025, 3, 4, 9));
  EXPECT_EQ(daily.mostRecentOccurrence(utc(2025, 3, 5, 9), *calendar), utc(2025, 3, 5, 9));
  const auto lastRun = utc(2025, 3, 4, 9, 0, 40);
  EXPECT_FALSE(daily.isDue(utc(2025, 3, 5, 8, 59, 59), lastRun));
  EXPECT_TRUE(daily.isDue(utc(2025, 3, 5, 9), lastRun));
  EXPECT_FALSE(daily.isDue(utc(2025, 3, 5, 10), utc(2025, 3, 5, 9)));  // run at the occurrence
  EXPECT_TRUE(daily.isDue(utc(2025, 3, 5, 10), std::nullopt));
  daily.isEnabled = false;
  EXPECT_FALSE(daily.isDue(utc(2025, 3, 5, 10), std::nullopt));
}

TEST(ExportSchedule, WeeklyAndMonthlySearches) {
  ZoneScope zone("UTC");
  const auto calendar = makeCurrentCalendar();
  auto weekly = schedule(ScheduleFrequency::weekly, 10, 0);  // Sunday when absent
  // 2025-03-09 is a Sunday; exactly at its occurrence the previous one counts.
  EXPECT_EQ(weekly.mostRecentOccurrence(utc(2025, 3, 9, 10), *calendar), utc(2025, 3, 2, 10));
  EXPECT_EQ(weekly.mostRecentOccurrence(utc(2025, 3, 9, 10, 0, 1), *calendar), utc(2025, 3, 9, 10));
  auto monthly = schedule(ScheduleFrequency::monthly, 8, 0);
  monthly.dayOfMonth = 31;
  EXPECT_EQ(monthly.mostRecentOccurrence(utc(2025, 5, 2), *calendar), utc(2025, 5, 1));  // April
  monthly.dayOfMonth = 29;
  EXPECT_EQ(monthly.mostRecentOccurrence(utc(2025, 3, 10), *calendar), utc(2025, 3, 1));
  EXPECT_EQ(monthly.mostRecentOccurrence(utc(2025, 3, 30), *calendar), utc(2025, 3, 29, 8));
}

TEST(ExportSchedule, DaylightSavingGapsAndRepeats) {
  ZoneScope zone("America/New_York");
  const auto calendar = makeCurrentCalendar();
  // 2025-03-09 02:30 does not exist there: the first moment after the gap (03:00 EDT = 07:00Z).
  auto weekly = schedule(ScheduleFrequency::weekly, 2, 30);
  weekly.dayOfWeek = 1;
  EXPECT_EQ(weekly.mostRecentOccurrence(utc(2025, 3, 9, 12), *calendar), utc(2025, 3, 9, 7));
  // 2025-11-02 01:30 happens twice: the first one (EDT, 05:30Z) counts.
  weekly.hour = 1;
  EXPECT_EQ(weekly.mostRecentOccurrence(utc(2025, 11, 2, 12), *calendar), utc(2025, 11, 2, 5, 30));
  // Daily 09:00 local stays 09:00 local across the change.
  auto daily = schedule(ScheduleFrequency::daily, 9, 0);
  EXPECT_EQ(daily.mostRecentOccurrence(utc(2025, 3, 8, 15), *calendar), utc(2025, 3, 8, 14));
  EXPECT_EQ(daily.mostRecentOccurrence(utc(2025, 3, 9, 15), *calendar), utc(2025, 3, 9, 13));
}

TEST(ExportSchedule, AutomationView) {
  auto monthly = schedule(ScheduleFrequency::monthly, 8, 0);
  EXPECT_FALSE(monthly.automationSchedule());
  auto weekly = schedule(ScheduleFrequency::weekly, 8, 15);
  weekly.dayOfWeek = 1;
  weekly.relativeDateRange = RelativeDateRange::thisYear;
  auto view = weekly.automationSchedule();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->weekday, 7);
  EXPECT_EQ(view->lookbackDays(), 30);
  weekly.dayOfWeek = 3;
  weekly.relativeDateRange = RelativeDateRange::yesterday;
  EXPECT_EQ(weekly.automationSchedule()->weekday, 2);
  EXPECT_EQ(weekly.automationSchedule()->lookbackDays(), 1);
}

TEST(ExportScheduleStore, FileRoundTripRecordAndBadFiles) {
  TempDir dir;
  ManualClock clock(utc(2025, 3, 5, 9, 0, 12) + milliseconds(250));
  const auto folder = dir.path() / "kelvra";
  const auto file = folder / ExportScheduleStore::kFileName;
  {
    ExportScheduleStore store(folder, clock);
    EXPECT_FALSE(store.schedule());
    EXPECT_FALSE(store.save());
    store.recordRun(true, std::nullopt);
    store.setEnabled(false);
    EXPECT_FALSE(std::filesystem::exists(file));

    auto s = schedule(ScheduleFrequency::weekly, 7, 45);
    s.outputPath = "/tmp/out";
    s.deliveryDestination = ExportDeliveryDestination::localFolder("/srv/x");
    store.setSchedule(s);
    ASSERT_TRUE(store.save());
    store.recordRun(false, "boom");
    EXPECT_EQ(permissionsOf(file), 0600u);
  }
  const auto json = nlohmann::json::parse(readFile(file));
  EXPECT_FALSE(json.contains("dayOfWeek"));
  EXPECT_EQ(json["lastRunError"], "boom");
  EXPECT_NEAR(json["lastRunAt"].get<double>(), 762858012.25, 1e-6);

  ExportScheduleStore reopened(folder, clock);
  ASSERT_TRUE(reopened.schedule());
  EXPECT_LT(abs(*reopened.schedule()->lastRunAt - clock.now()), microseconds(1));
  EXPECT_EQ(reopened.schedule()->outputPath, "/tmp/out");
  reopened.recordRun(true, std::nullopt);
  EXPECT_FALSE(reopened.schedule()->lastRunError);

  auto broken = json;
  broken.erase("isEnabled");
  writeFile(file, broken.dump());
  ExportScheduleStore bad(folder, clock);
  EXPECT_FALSE(bad.schedule());
  bad.setSchedule(schedule(ScheduleFrequency::daily, 1, 1));
  ASSERT_TRUE(bad.save());
  EXPECT_EQ(readFile(folder / "export-schedule.json.corrupt"), broken.dump());

  bad.clear();
  bad.save();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ExportScheduleStore, WritesAndRemovalsThatFailAreReported) {
  TempDir dir;
  ManualClock clock(utc(2025, 3, 5, 9));
  const auto folder = dir.path() / "kelvra";
  ExportScheduleStore store(folder, clock);
  EXPECT_TRUE(store.setEnabled(false));  // no schedule: nothing to write
  store.setSchedule(schedule(ScheduleFrequency::daily, 8, 0));
  ASSERT_TRUE(store.save());

  // A non-empty folder in place of the file: neither a write nor a removal
  // can succeed, not even as root.
  const auto file = folder / ExportScheduleStore::kFileName;
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "blocker");
  EXPECT_FALSE(store.setEnabled(false));
  EXPECT_FALSE(store.lastSaveError().empty());
  EXPECT_FALSE(store.schedule()->isEnabled);  // kept in memory
  EXPECT_FALSE(store.clear());
  EXPECT_FALSE(store.schedule());

  std::filesystem::remove_all(file);
  EXPECT_TRUE(store.clear());
  EXPECT_TRUE(store.lastSaveError().empty());
}
