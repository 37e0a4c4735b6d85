#include "ui/kit/controls/calendar_month.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QVariantMap>

namespace kelvra::kit {
namespace {

QString iso(const char* text) {
  return QString::fromLatin1(text);
}

QVariantMap cell(const CalendarMonth& month, int index) {
  return month.cells().at(index).toMap();
}

TEST(CalendarMonthTest, GridStartsOnTheLocalesFirstWeekday) {
  struct Case {
    const char* locale;
    const char* month;
    int firstDayOfWeek;
    const char* gridStart;
    const char* firstWeekdayName;
  };
  // March 2024 begins on a Friday; September 2024 on a Sunday.
  const std::vector<Case> cases = {
      {"en_US", "2024-03-15", 7, "2024-02-25", "Su"},
      {"de_DE", "2024-03-15", 1, "2024-02-26", "Mo."},
      {"en_US", "2024-09-30", 7, "2024-09-01", "Su"},
      {"de_DE", "2024-09-30", 1, "2024-08-26", "Mo."},
      {"ar_EG", "2024-03-01", 6, "2024-02-24", nullptr},  // Saturday
  };
  for (const auto& c : cases) {
    CalendarMonth month;
    month.setLocaleName(iso(c.locale));
    month.showMonthOf(iso(c.month));
    EXPECT_EQ(month.firstDayOfWeek(), c.firstDayOfWeek) << c.locale;
    EXPECT_EQ(month.gridStart(), dayFromIsoText(iso(c.gridStart))) << c.locale << " " << c.month;
    ASSERT_EQ(month.cells().size(), 42);
    EXPECT_EQ(cell(month, 0).value(QStringLiteral("date")).toString(), iso(c.gridStart));
    ASSERT_EQ(month.weekdayNames().size(), 7);
    if (c.firstWeekdayName) {
      EXPECT_EQ(month.weekdayNames().first(), iso(c.firstWeekdayName)) << c.locale;
    }
  }
}

TEST(CalendarMonthTest, CellsMarkTheMonthAndTheBounds) {
  CalendarMonth month;
  month.setLocaleName(QStringLiteral("en_US"));
  month.showMonthOf(QStringLiteral("2024-02-10"));
  month.setMinimumDate(QStringLiteral("2024-02-05"));
  month.setMaximumDate(QStringLiteral("2024-02-20"));
  // The grid of February 2024 starts on Sunday 28 January.
  EXPECT_EQ(cell(month, 0).value(QStringLiteral("day")).toInt(), 28);
  EXPECT_FALSE(cell(month, 0).value(QStringLiteral("inMonth")).toBool());
  EXPECT_TRUE(cell(month, 4).value(QStringLiteral("inMonth")).toBool());  // 1 Feb
  int selectable = 0;
  for (const QVariant& value : month.cells())
    selectable += value.toMap().value(QStringLiteral("selectable")).toBool();
  EXPECT_EQ(selectable, 16);
  EXPECT_TRUE(month.isSelectable(QStringLiteral("2024-02-05")));
  EXPECT_TRUE(month.isSelectable(QStringLiteral("2024-02-20")));
  EXPECT_FALSE(month.isSelectable(QStringLiteral("2024-02-21")));
  EXPECT_FALSE(month.isSelectable(QStringLiteral("")));
}

TEST(CalendarMonthTest, MovesStayInsideTheBounds) {
  CalendarMonth month;
  month.setMinimumDate(QStringLiteral("2024-01-10"));
  month.setMaximumDate(QStringLiteral("2024-03-31"));
  struct Case {
    const char* day;
    int days;
    int months;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"2024-02-28", 1, 0, "2024-02-29"},  // leap day
      {"2024-02-29", 1, 0, "2024-03-01"},
      {"2024-03-29", 7, 0, "2024-03-31"},   // held at the maximum
      {"2024-01-12", -7, 0, "2024-01-10"},  // held at the minimum
      {"2024-01-31", 0, 1, "2024-02-29"},   // the month's last day
      {"2024-03-31", 0, -1, "2024-02-29"},
      {"2024-02-15", 0, 2, "2024-03-31"},
      {"2024-02-15", 0, -1, "2024-01-15"},
      {"2024-02-15", 0, -12, "2024-01-10"},
      {"2024-13-01", 1, 0, ""},  // not a day
      {"2024-02-15T00:00", 1, 0, ""},
  };
  for (const auto& c : cases) {
    const QString moved =
        c.months != 0 ? month.addMonths(iso(c.day), c.months) : month.addDays(iso(c.day), c.days);
    EXPECT_EQ(moved, iso(c.expected)) << c.day << " " << c.days << " " << c.months;
  }
  EXPECT_EQ(month.clamped(QStringLiteral("2023-12-24")), QStringLiteral("2024-01-10"));
  EXPECT_EQ(month.initialDay(QStringLiteral("2024-02-02")), QStringLiteral("2024-02-02"));
  // Today (whatever it is) opens inside the bounds.
  EXPECT_TRUE(month.isSelectable(month.initialDay(QString())));
}

TEST(CalendarMonthTest, ShowingAnotherMonthNotifiesOnce) {
  CalendarMonth month;
  month.setLocaleName(QStringLiteral("en_US"));
  month.showMonthOf(QStringLiteral("2024-12-03"));
  QSignalSpy changed(&month, &CalendarMonth::monthChanged);
  month.showMonthOf(QStringLiteral("2024-12-31"));  // same month
  EXPECT_EQ(changed.count(), 0);
  month.showAdjacentMonth(1);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(month.year(), 2025);
  EXPECT_EQ(month.month(), 1);
  EXPECT_EQ(month.title(), QStringLiteral("January 2025"));
  month.showMonthOf(QStringLiteral("garbage"));
  EXPECT_EQ(changed.count(), 1);
}

TEST(CalendarMonthTest, TextsFollowTheLocale) {
  CalendarMonth month;
  month.showMonthOf(QStringLiteral("2024-03-05"));
  month.setDay(QStringLiteral("2024-03-05"));
  month.setLocaleName(QStringLiteral("en_US"));
  EXPECT_EQ(month.title(), QStringLiteral("March 2024"));
  EXPECT_EQ(month.dayText(), QStringLiteral("Mar 5, 2024"));
  EXPECT_EQ(month.dayDescription(), QStringLiteral("Tuesday, March 5, 2024"));
  EXPECT_EQ(cell(month, 9).value(QStringLiteral("name")).toString(),
            QStringLiteral("Tuesday, March 5, 2024"));
  QSignalSpy dayTexts(&month, &CalendarMonth::dayChanged);
  month.setLocaleName(QStringLiteral("de_DE"));
  EXPECT_EQ(dayTexts.count(), 1);
  EXPECT_EQ(month.title(), QStringLiteral("März 2024"));
  EXPECT_EQ(month.dayText(), QStringLiteral("05.03.2024"));
  month.setDay(QString());
  EXPECT_EQ(month.dayText(), QString());
}

}  // namespace
}  // namespace kelvra::kit
