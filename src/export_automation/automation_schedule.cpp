#include "export_automation/automation_schedule.h"

#include <unicode/gregocal.h>

#include <algorithm>

namespace kelvra::ExportAutomationKit {
namespace {

UDate toUDate(AutomationDate date) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

AutomationDate fromUDate(UDate value) {
  return AutomationDate(std::chrono::duration_cast<AutomationDate::duration>(
      std::chrono::milliseconds(static_cast<std::int64_t>(value))));
}

std::string currentTimeZoneIdentifier() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  zone->getID(id);
  std::string text;
  id.toUTF8String(text);
  return text;
}

}  // namespace

double intervalSeconds(AutomationScheduleFrequency frequency) {
  return frequency == AutomationScheduleFrequency::weekly ? 604800.0 : 86400.0;
}

std::int64_t AutomationSchedule::defaultLookbackDays(AutomationScheduleFrequency frequency) {
  return frequency == AutomationScheduleFrequency::weekly ? 7 : 1;
}

std::int64_t AutomationSchedule::clampedLookbackDays(std::int64_t days) {
  return std::clamp(days, minimumLookbackDays, maximumLookbackDays);
}

AutomationSchedule::AutomationSchedule(bool enabled, AutomationScheduleFrequency freq,
                                       std::int64_t hour, std::int64_t minute, std::int64_t day,
                                       std::optional<std::int64_t> lookback, std::string zone,
                                       std::optional<AutomationDate> lastExport)
    : isEnabled(enabled),
      frequency(freq),
      preferredHour(hour),
      preferredMinute(minute),
      weekday(day),
      timeZoneIdentifier(std::move(zone)),
      lastExportDate(lastExport),
      m_lookbackDays(lookback ? clampedLookbackDays(*lookback) : defaultLookbackDays(freq)) {}

std::unique_ptr<icu::TimeZone> AutomationSchedule::timeZone() const {
  std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneIdentifier)));
  if (*zone == icu::TimeZone::getUnknown()) zone.reset(icu::TimeZone::createDefault());
  return zone;
}

std::unique_ptr<icu::Calendar> AutomationSchedule::calendar() const {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(timeZone().release(), status);
  return calendar;
}

void to_json(nlohmann::json& json, const AutomationSchedule& value) {
  json = nlohmann::json{{"isEnabled", value.isEnabled},
                        {"frequency", value.frequency},
                        {"preferredHour", value.preferredHour},
                        {"preferredMinute", value.preferredMinute},
                        {"weekday", value.weekday},
                        {"lookbackDays", value.lookbackDays()},
                        {"timeZoneIdentifier", value.timeZoneIdentifier}};
  if (value.lastExportDate) json["lastExportDate"] = internal::encodeDate(*value.lastExportDate);
}

AutomationSchedule automationScheduleFromJSON(const nlohmann::json& json) {
  const bool isEnabled = json.at("isEnabled").get<bool>();
  const auto frequency = json.at("frequency").get<AutomationScheduleFrequency>();
  const auto hour = json.at("preferredHour").get<std::int64_t>();
  const auto minute = json.at("preferredMinute").get<std::int64_t>();
  std::optional<std::int64_t> weekday;
  internal::getOptional(json, "weekday", weekday);
  std::optional<std::int64_t> lookback;
  internal::getOptional(json, "lookbackDays", lookback);
  std::optional<std::string> zone;
  internal::getOptional(json, "timeZoneIdentifier", zone);
  return AutomationSchedule(isEnabled, frequency, hour, minute, weekday.value_or(1), lookback,
                            zone ? *zone : currentTimeZoneIdentifier(),
                            internal::decodeOptionalDate(json, "lastExportDate"));
}

void to_json(nlohmann::json& json, const AutomationExportDateWindow& value) {
  auto dates = nlohmann::json::array();
  for (const auto& date : value.dates) dates.push_back(internal::encodeDate(date));
  json = nlohmann::json{{"fireDate", internal::encodeDate(value.fireDate)}, {"dates", dates}};
}

void from_json(const nlohmann::json& json, AutomationExportDateWindow& value) {
  value.fireDate = internal::decodeDate(json.at("fireDate"));
  value.dates.clear();
  for (const auto& date : json.at("dates")) value.dates.push_back(internal::decodeDate(date));
}

namespace AutomationScheduleDateMath {
namespace {

std::unique_ptr<icu::Calendar> chooseCalendar(const AutomationSchedule& schedule,
                                              const icu::Calendar* calendar) {
  if (calendar) return std::unique_ptr<icu::Calendar>(calendar->clone());
  return schedule.calendar();
}

int step(const AutomationSchedule& schedule) {
  return schedule.frequency == AutomationScheduleFrequency::weekly ? 7 : 1;
}

// The preferred time on the reference moment's day.
std::optional<AutomationDate> candidate(const AutomationSchedule& schedule,
                                        AutomationDate reference, icu::Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(toUDate(reference), status);
  const int32_t year = calendar.get(UCAL_EXTENDED_YEAR, status);
  const int32_t month = calendar.get(UCAL_MONTH, status);
  const int32_t day = calendar.get(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  calendar.clear();
  calendar.set(UCAL_EXTENDED_YEAR, year);
  calendar.set(UCAL_MONTH, month);
  calendar.set(UCAL_DATE, day);
  calendar.set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(schedule.preferredHour));
  calendar.set(UCAL_MINUTE, static_cast<int32_t>(schedule.preferredMinute));
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
  const UDate result = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(result);
}

struct Bounds {
  AutomationDate start;
  AutomationDate end;
};

// start = fire day - L days, end = fire day - 1 day.
std::optional<Bounds> lookbackBounds(const AutomationSchedule& schedule, AutomationDate fireDate,
                                     const icu::Calendar& calendar) {
  const auto fireDay = startOfDay(fireDate, calendar);
  if (!fireDay) return std::nullopt;
  const auto days =
      static_cast<int>(AutomationSchedule::clampedLookbackDays(schedule.lookbackDays()));
  const auto start = addingDays(*fireDay, -days, calendar);
  const auto end = addingDays(*fireDay, -1, calendar);
  if (!start || !end) return std::nullopt;
  return Bounds{*start, *end};
}

}  // namespace

std::optional<AutomationDate> startOfDay(AutomationDate date, const icu::Calendar& source) {
  std::unique_ptr<icu::Calendar> calendar(source.clone());
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(date), status);
  calendar->set(UCAL_HOUR_OF_DAY, 0);
  calendar->set(UCAL_MINUTE, 0);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  const UDate result = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(result);
}

std::optional<AutomationDate> addingDays(AutomationDate date, int days,
                                         const icu::Calendar& source) {
  std::unique_ptr<icu::Calendar> calendar(source.clone());
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(date), status);
  calendar->add(UCAL_DATE, days, status);
  const UDate result = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  // Keep sub-millisecond parts that ICU's millisecond time drops.
  const auto lost = date - fromUDate(toUDate(date));
  return fromUDate(result) + lost;
}

bool isSameDay(AutomationDate a, AutomationDate b, const icu::Calendar& source) {
  std::unique_ptr<icu::Calendar> calendar(source.clone());
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(a), status);
  const int32_t eraA = calendar->get(UCAL_ERA, status);
  const int32_t yearA = calendar->get(UCAL_EXTENDED_YEAR, status);
  const int32_t dayA = calendar->get(UCAL_DAY_OF_YEAR, status);
  calendar->setTime(toUDate(b), status);
  const bool same = eraA == calendar->get(UCAL_ERA, status) &&
                    yearA == calendar->get(UCAL_EXTENDED_YEAR, status) &&
                    dayA == calendar->get(UCAL_DAY_OF_YEAR, status);
  return U_SUCCESS(status) && same;
}

std::optional<AutomationDate> nextFireDate(const AutomationSchedule& schedule,
                                           AutomationDate reference, const icu::Calendar* given) {
  auto calendar = chooseCalendar(schedule, given);
  const auto fire = candidate(schedule, reference, *calendar);
  if (!fire) return std::nullopt;
  if (*fire > reference) return fire;
  return addingDays(*fire, step(schedule), *calendar);
}

std::optional<AutomationDate> latestFireDate(const AutomationSchedule& schedule,
                                             AutomationDate reference, const icu::Calendar* given) {
  auto calendar = chooseCalendar(schedule, given);
  const auto fire = candidate(schedule, reference, *calendar);
  if (!fire) return std::nullopt;
  if (*fire <= reference) return fire;
  return addingDays(*fire, -step(schedule), *calendar);
}

std::vector<AutomationDate> dayStarts(AutomationDate start, AutomationDate end,
                                      const icu::Calendar& calendar) {
  std::vector<AutomationDate> days;
  if (start > end) return days;
  for (auto cursor = start; cursor <= end;) {
    days.push_back(cursor);
    auto next = addingDays(cursor, 1, calendar);
    if (!next) break;
    // A day start stays a day start even after a skipped midnight.
    if (startOfDay(cursor, calendar) == cursor) {
      if (auto anchored = startOfDay(*next, calendar); anchored && *anchored > cursor)
        next = anchored;
    }
    if (*next <= cursor) break;
    cursor = *next;
  }
  return days;
}

std::vector<AutomationDate> lookbackDates(const AutomationSchedule& schedule,
                                          AutomationDate fireDate, const icu::Calendar* given) {
  auto calendar = chooseCalendar(schedule, given);
  const auto bounds = lookbackBounds(schedule, fireDate, *calendar);
  if (!bounds) return {};
  return dayStarts(bounds->start, bounds->end, *calendar);
}

std::vector<AutomationDate> catchUpDates(const AutomationSchedule& schedule,
                                         AutomationDate fireDate, const icu::Calendar* given) {
  auto calendar = chooseCalendar(schedule, given);
  const auto bounds = lookbackBounds(schedule, fireDate, *calendar);
  if (!bounds) return {};
  std::optional<AutomationDate> lastCovered;
  if (schedule.lastExportDate) {
    const auto exportDay = startOfDay(*schedule.lastExportDate, *calendar);
    if (!exportDay) return {};
    lastCovered = addingDays(*exportDay, -1, *calendar).value_or(*exportDay);
  } else {
    lastCovered = addingDays(bounds->start, -1, *calendar).value_or(bounds->start);
  }
  if (!(*lastCovered < bounds->end)) return {};
  auto first = addingDays(*lastCovered, 1, *calendar);
  if (!first) return {};
  if (auto anchored = startOfDay(*first, *calendar)) first = anchored;
  return dayStarts(std::max(bounds->start, *first), bounds->end, *calendar);
}

AutomationExportDateWindow exportDateWindow(const AutomationSchedule& schedule,
                                            AutomationDate fireDate,
                                            const icu::Calendar* calendar) {
  return {fireDate, lookbackDates(schedule, fireDate, calendar)};
}

}  // namespace AutomationScheduleDateMath
}  // namespace kelvra::ExportAutomationKit
