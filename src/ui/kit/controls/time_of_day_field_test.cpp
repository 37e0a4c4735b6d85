#include "ui/kit/controls/time_of_day_field.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <vector>

namespace kelvra::kit {
namespace {

constexpr int H = TimeOfDayField::HourSegment;
constexpr int M = TimeOfDayField::MinuteSegment;
constexpr int P = TimeOfDayField::PeriodSegment;

int at(int hour, int minute) {
  return hour * 60 + minute;
}

TEST(TimeOfDayFieldTest, ClockFollowsTheLocale) {
  TimeOfDayField field;
  field.setLocaleName(QStringLiteral("en_US"));
  EXPECT_FALSE(field.uses24HourClock());
  struct Case {
    int time;
    const char* hour;
    const char* minute;
    const char* period;
  };
  for (const Case& c : std::vector<Case>{{at(0, 5), "12", "05", "AM"},
                                         {at(11, 59), "11", "59", "AM"},
                                         {at(12, 0), "12", "00", "PM"},
                                         {at(14, 5), "2", "05", "PM"}}) {
    field.setMinuteOfDay(c.time);
    EXPECT_EQ(field.hourText(), QString::fromLatin1(c.hour)) << c.time;
    EXPECT_EQ(field.minuteText(), QString::fromLatin1(c.minute)) << c.time;
    EXPECT_EQ(field.periodText(), QString::fromLatin1(c.period)) << c.time;
  }
  // The texts follow a change of locale without a change of time.
  QSignalSpy texts(&field, &TimeOfDayField::textsChanged);
  field.setLocaleName(QStringLiteral("de_DE"));
  EXPECT_EQ(texts.count(), 1);
  EXPECT_TRUE(field.uses24HourClock());
  EXPECT_EQ(field.hourText(), QStringLiteral("14"));
  EXPECT_EQ(field.periodText(), QString());
  field.setMinuteOfDay(at(8, 7) + 24 * 60);
  EXPECT_EQ(field.hourText(), QStringLiteral("08"));
  EXPECT_EQ(field.minuteText(), QStringLiteral("07"));
}

TEST(TimeOfDayFieldTest, StepsWrapInsideTheirField) {
  TimeOfDayField field;
  struct Case {
    int segment;
    int time;
    int delta;
    int expected;
  };
  const std::vector<Case> cases = {
      {H, at(23, 30), 1, at(0, 30)},  {H, at(0, 30), -1, at(23, 30)}, {M, at(8, 59), 1, at(8, 0)},
      {M, at(8, 0), -1, at(8, 59)},   {M, at(8, 0), 15, at(8, 15)},   {P, at(2, 30), 1, at(14, 30)},
      {P, at(14, 30), -1, at(2, 30)}, {H, -1, 0, at(23, 59)},  // out of range reads modulo a day
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field.stepped(c.segment, c.time, c.delta), c.expected)
        << c.segment << " " << c.time << " " << c.delta;
  }
}

// Digits typed one after another into a field, from a start time, with the
// time and whether the field still waits after each digit.
struct Typing {
  const char* locale;
  int segment;
  int start;
  std::vector<int> digits;
  int expected;
  bool awaiting;
};

TEST(TimeOfDayFieldTest, TypedDigitsFillAFieldLikeAClockReads) {
  const std::vector<Typing> cases = {
      {"de_DE", H, at(8, 30), {1}, at(1, 30), true},
      {"de_DE", H, at(8, 30), {1, 7}, at(17, 30), false},
      {"de_DE", H, at(8, 30), {2, 3}, at(23, 30), false},
      {"de_DE", H, at(8, 30), {2, 4}, at(4, 30), false},  // 24 is no hour: 4
      {"de_DE", H, at(8, 30), {3}, at(3, 30), false},
      {"de_DE", H, at(8, 30), {0, 0}, at(0, 30), false},
      {"de_DE", M, at(8, 30), {4, 5}, at(8, 45), false},
      {"de_DE", M, at(8, 30), {7}, at(8, 7), false},
      {"de_DE", M, at(8, 30), {5}, at(8, 5), true},
      {"en_US", H, at(14, 0), {1, 1}, at(23, 0), false},  // 11 PM
      {"en_US", H, at(14, 0), {1, 2}, at(12, 0), false},  // 12 PM is noon
      {"en_US", H, at(2, 0), {1, 2}, at(0, 0), false},    // 12 AM is midnight
      {"en_US", H, at(2, 0), {1, 3}, at(3, 0), false},
      {"en_US", H, at(2, 0), {0}, at(2, 0), true},
      {"en_US", H, at(2, 0), {0, 9}, at(9, 0), false},
      {"en_US", H, at(2, 0), {5}, at(5, 0), false},
      {"en_US", P, at(2, 0), {1}, at(2, 0), false},
  };
  for (const auto& c : cases) {
    TimeOfDayField field;
    field.setLocaleName(QString::fromLatin1(c.locale));
    int time = c.start;
    for (const int digit : c.digits) time = field.typedDigit(c.segment, time, digit);
    EXPECT_EQ(time, c.expected) << c.locale << " segment " << c.segment << " digits "
                                << c.digits.size();
    EXPECT_EQ(field.awaitingDigit(), c.awaiting) << c.locale << " segment " << c.segment;
  }
}

TEST(TimeOfDayFieldTest, PendingDigitBelongsToItsField) {
  TimeOfDayField field;
  field.setLocaleName(QStringLiteral("de_DE"));
  int time = field.typedDigit(H, at(8, 30), 1);
  EXPECT_TRUE(field.awaitingDigit());
  // A digit in the minute field starts that field afresh.
  time = field.typedDigit(M, time, 2);
  EXPECT_EQ(time, at(1, 2));
  field.endTyping();
  EXPECT_FALSE(field.awaitingDigit());
  EXPECT_EQ(field.typedDigit(M, time, 4), at(1, 4));
}

TEST(TimeOfDayFieldTest, PeriodLettersPickAmOrPm) {
  TimeOfDayField field;
  field.setLocaleName(QStringLiteral("en_US"));
  EXPECT_EQ(field.typedPeriodLetter(at(2, 0), QStringLiteral("p")), at(14, 0));
  EXPECT_EQ(field.typedPeriodLetter(at(14, 0), QStringLiteral("P")), at(14, 0));
  EXPECT_EQ(field.typedPeriodLetter(at(14, 0), QStringLiteral("a")), at(2, 0));
  EXPECT_EQ(field.typedPeriodLetter(at(14, 0), QStringLiteral("x")), at(14, 0));
  field.setLocaleName(QStringLiteral("de_DE"));
  EXPECT_EQ(field.typedPeriodLetter(at(2, 0), QStringLiteral("p")), at(2, 0));
}

}  // namespace
}  // namespace kelvra::kit
