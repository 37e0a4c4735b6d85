#include "store/local_calendar.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

namespace kelvra {
namespace {

UDate toUDate(Date date) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()).count() / 1000.0);
}

Date fromUDate(UDate value) {
  return Date(std::chrono::duration_cast<Date::duration>(
      std::chrono::microseconds(static_cast<std::int64_t>(std::llround(value * 1000.0)))));
}

bool parseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  std::size_t start = 0;
  if (text[0] == '+') start = 1;  // the standard integer parser accepts a sign
  const auto* first = text.data() + start;
  const auto* last = text.data() + text.size();
  if (first == last) return false;
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

bool isDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return days[month - 1];
}

std::atomic<std::uint64_t> g_nextInstance{1};

}  // namespace

LocalCalendar::LocalCalendar(std::optional<std::string> timeZoneId, std::optional<int> firstWeekday)
    : m_instance(g_nextInstance.fetch_add(1)) {
  if (timeZoneId) {
    m_zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZoneId)));
  } else {
    m_zone.reset(icu::TimeZone::createDefault());
  }
  if (firstWeekday && *firstWeekday >= 1 && *firstWeekday <= 7) {
    m_firstWeekday = *firstWeekday;
  } else {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    m_firstWeekday = U_SUCCESS(status) ? static_cast<int>(calendar->getFirstDayOfWeek(status)) : 1;
    if (U_FAILURE(status)) m_firstWeekday = 1;
  }
}

LocalCalendar::~LocalCalendar() = default;

LocalCalendar::LocalCalendar(const LocalCalendar& other)
    : m_zone(other.m_zone->clone()), m_firstWeekday(other.m_firstWeekday), m_instance(g_nextInstance.fetch_add(1)) {}

namespace {

struct CachedCalendar {
  std::uint64_t instance = 0;
  std::unique_ptr<icu::Calendar> calendar;
};

}  // namespace

icu::Calendar& LocalCalendar::makeCalendar(Date date) const {
  thread_local CachedCalendar cached;
  UErrorCode status = U_ZERO_ERROR;
  if (cached.instance != m_instance || !cached.calendar) {
    auto calendar = std::make_unique<icu::GregorianCalendar>(*m_zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU calendar unavailable");
    // Proleptic Gregorian, as the stored texts are.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(m_firstWeekday));
    calendar->setMinimalDaysInFirstWeek(1);
    // A wall time skipped by a DST change moves to the next valid time; a
    // repeated one takes its first occurrence.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    cached.calendar = std::move(calendar);
    cached.instance = m_instance;
  }
  cached.calendar->clear();
  cached.calendar->setTime(toUDate(date), status);
  return *cached.calendar;
}

Date LocalCalendar::startOfDay(Date date) const {
  auto& calendar = makeCalendar(date);
  UErrorCode status = U_ZERO_ERROR;
  const int year = calendar.get(UCAL_EXTENDED_YEAR, status);
  const int month = calendar.get(UCAL_MONTH, status);
  const int day = calendar.get(UCAL_DATE, status);
  if (U_FAILURE(status)) return date;
  // A midnight skipped by a DST change starts the day at the first valid
  // moment after it.
  return dateFromComponents(year, month + 1, day).value_or(date);
}

Date LocalCalendar::startOfWeek(Date date) const {
  const Date day = startOfDay(date);
  int back = (weekday(day) + 1 - m_firstWeekday + 7) % 7;
  return addDays(day, -back).value_or(day);
}

Date LocalCalendar::startOfMonth(Date date) const {
  auto& calendar = makeCalendar(date);
  UErrorCode status = U_ZERO_ERROR;
  const int year = calendar.get(UCAL_EXTENDED_YEAR, status);
  const int month = calendar.get(UCAL_MONTH, status);
  return dateFromComponents(year, month + 1, 1).value_or(startOfDay(date));
}

Date LocalCalendar::startOfYear(Date date) const {
  auto& calendar = makeCalendar(date);
  UErrorCode status = U_ZERO_ERROR;
  const int year = calendar.get(UCAL_EXTENDED_YEAR, status);
  return dateFromComponents(year, 1, 1).value_or(startOfDay(date));
}

namespace {
std::optional<Date> addField(icu::Calendar& calendar, UCalendarDateFields field, int amount) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.add(field, amount, status);
  const UDate value = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(value);
}
}  // namespace

std::optional<Date> LocalCalendar::addDays(Date date, int days) const {
  return addField(makeCalendar(date), UCAL_DATE, days);
}
std::optional<Date> LocalCalendar::addMonths(Date date, int months) const {
  return addField(makeCalendar(date), UCAL_MONTH, months);
}
std::optional<Date> LocalCalendar::addYears(Date date, int years) const {
  return addField(makeCalendar(date), UCAL_EXTENDED_YEAR, years);
}
std::optional<Date> LocalCalendar::addHours(Date date, int hours) const {
  return addField(makeCalendar(date), UCAL_HOUR_OF_DAY, hours);
}

int LocalCalendar::hour(Date date) const {
  UErrorCode status = U_ZERO_ERROR;
  return makeCalendar(date).get(UCAL_HOUR_OF_DAY, status);
}

int LocalCalendar::weekday(Date date) const {
  UErrorCode status = U_ZERO_ERROR;
  return makeCalendar(date).get(UCAL_DAY_OF_WEEK, status) - 1;
}

std::optional<Date> LocalCalendar::dateFromComponents(int year, int month, int day, int hour, int minute,
                                                      int second) const {
  auto& calendar = makeCalendar(Date{});
  calendar.clear();
  calendar.setLenient(true);
  calendar.set(UCAL_EXTENDED_YEAR, year);
  calendar.set(UCAL_MONTH, month - 1);
  calendar.set(UCAL_DATE, day);
  calendar.set(UCAL_HOUR_OF_DAY, hour);
  calendar.set(UCAL_MINUTE, minute);
  calendar.set(UCAL_SECOND, second);
  UErrorCode status = U_ZERO_ERROR;
  const UDate value = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(value);
}

std::optional<Date> LocalCalendar::dateAtHour(Date day, int hourOfDay) const {
  auto& calendar = makeCalendar(day);
  UErrorCode status = U_ZERO_ERROR;
  const int year = calendar.get(UCAL_EXTENDED_YEAR, status);
  const int month = calendar.get(UCAL_MONTH, status);
  const int date = calendar.get(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  return dateFromComponents(year, month + 1, date, hourOfDay);
}

std::optional<int> LocalCalendar::daysBetween(Date from, Date to) const {
  auto& calendar = makeCalendar(from);
  UErrorCode status = U_ZERO_ERROR;
  const int days = calendar.fieldDifference(toUDate(to), UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  return days;
}

std::string LocalCalendar::formatTimestamp(Date date) const {
  auto& calendar = makeCalendar(date);
  UErrorCode status = U_ZERO_ERROR;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", calendar.get(UCAL_EXTENDED_YEAR, status),
                calendar.get(UCAL_MONTH, status) + 1, calendar.get(UCAL_DATE, status),
                calendar.get(UCAL_HOUR_OF_DAY, status), calendar.get(UCAL_MINUTE, status),
                calendar.get(UCAL_SECOND, status));
  return buffer;
}

std::string LocalCalendar::formatDayKey(Date date) const { return formatTimestamp(date).substr(0, 10); }

std::optional<Date> LocalCalendar::parseTimestamp(const std::string& text) const {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const std::string_view view(text);
  int fields[6];
  const std::pair<int, int> spans[6] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
  for (int i = 0; i < 6; ++i) {
    const auto piece = view.substr(spans[i].first, spans[i].second);
    if (!isDigits(piece) || !parseInt(piece, fields[i])) return std::nullopt;
  }
  if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > daysInMonth(fields[0], fields[1]) ||
      fields[3] > 23 || fields[4] > 59 || fields[5] > 59) {
    return std::nullopt;
  }
  return dateFromComponents(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

std::optional<Date> LocalCalendar::parseDayKey(const std::string& text) const {
  std::vector<std::string_view> pieces;
  std::string_view rest(text);
  while (!rest.empty()) {
    const auto dash = rest.find('-');
    const auto piece = rest.substr(0, dash);
    if (!piece.empty()) pieces.push_back(piece);
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  if (pieces.size() != 3) return std::nullopt;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    if (!parseInt(pieces[i], values[i])) return std::nullopt;
  }
  return dateFromComponents(values[0], values[1], values[2]);
}

}  // namespace kelvra
