#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "store/models.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class TimeZone;
U_NAMESPACE_END

namespace kelvra {

// The user's calendar and time zone through ICU: start of day, week, month
// and year across DST changes, day arithmetic, and the fixed-width local
// texts the usage table stores ("yyyy-MM-dd'T'HH:mm:ss", POSIX digits).
// Immutable after construction and safe to share between threads: every call
// works on its own calendar instance.
class LocalCalendar {
 public:
  // The process's default time zone (TZ) and the default locale's first
  // weekday, unless given. firstWeekday: 1 Sunday … 7 Saturday.
  explicit LocalCalendar(std::optional<std::string> timeZoneId = std::nullopt,
                         std::optional<int> firstWeekday = std::nullopt);
  ~LocalCalendar();
  LocalCalendar(const LocalCalendar& other);
  LocalCalendar& operator=(const LocalCalendar&) = delete;

  Date startOfDay(Date date) const;
  Date startOfWeek(Date date) const;
  Date startOfMonth(Date date) const;
  Date startOfYear(Date date) const;
  std::optional<Date> addDays(Date date, int days) const;
  std::optional<Date> addMonths(Date date, int months) const;
  std::optional<Date> addYears(Date date, int years) const;
  std::optional<Date> addHours(Date date, int hours) const;

  int hour(Date date) const;
  int weekday(Date date) const;  // 0 Sunday … 6 Saturday
  int firstWeekday() const { return m_firstWeekday; }

  // Local wall-clock components (month 1-12) to an instant; lenient like the
  // platform calendar (day 32 rolls over).
  std::optional<Date> dateFromComponents(int year, int month, int day, int hour = 0, int minute = 0,
                                         int second = 0) const;

  // The given hour on the day of `day`: the next valid time when the hour is
  // skipped by a DST change, the first when it repeats.
  std::optional<Date> dateAtHour(Date day, int hour) const;
  // Whole days from `from` to `to` (calendar day components, DST-aware).
  std::optional<int> daysBetween(Date from, Date to) const;

  std::string formatTimestamp(Date date) const;  // yyyy-MM-dd'T'HH:mm:ss
  std::string formatDayKey(Date date) const;     // yyyy-MM-dd
  // Strict: exactly the timestamp pattern with valid field values.
  std::optional<Date> parseTimestamp(const std::string& text) const;
  // A "yyyy-MM-dd" key to the local start of that day.
  std::optional<Date> parseDayKey(const std::string& text) const;

 private:
  // A calendar of this zone set to `date`, cached per thread: building one
  // costs more than the arithmetic it does. Callers read what they need
  // before calling another member.
  icu::Calendar& makeCalendar(Date date) const;

  std::unique_ptr<icu::TimeZone> m_zone;
  int m_firstWeekday = 1;
  std::uint64_t m_instance = 0;
};

}  // namespace kelvra
