#include "export/settings/export_schedule.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "base/atomic_file.h"
#include "base/log.h"
#include "export/settings/export_filter_preset.h"

namespace kelvra {
namespace {

UDate toUDate(ExportDate date) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}
ExportDate fromUDate(UDate date) {
  return ExportDate(std::chrono::duration_cast<ExportDate::duration>(
      std::chrono::milliseconds(static_cast<long long>(std::llround(date)))));
}

// The moment of a wall-clock time on a local date. A time inside a
// daylight-saving gap gives the first moment after the gap; a repeated time
// its first occurrence.
ExportDate wallClock(const icu::Calendar& base, int year, int month0, int day, int hour,
                     int minute) {
  std::unique_ptr<icu::Calendar> calendar(base.clone());
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  calendar->clear();
  calendar->set(year, month0, day, hour, minute, 0);
  UErrorCode status = U_ZERO_ERROR;
  return fromUDate(calendar->getTime(status));
}

std::string timeText(int hour, int minute) {
  const int shown = hour == 0 ? 12 : (hour <= 12 ? hour : hour - 12);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", shown, minute);
  return std::string(buffer) + (hour < 12 ? " AM" : " PM");
}

std::string ordinal(int day) {
  const int lastTwo = std::abs(day) % 100;
  const int last = std::abs(day) % 10;
  const char* suffix = "th";
  if (lastTwo / 10 != 1) {
    if (last == 1) suffix = "st";
    else if (last == 2) suffix = "nd";
    else if (last == 3) suffix = "rd";
  }
  return std::to_string(day) + suffix;
}

}  // namespace

std::string rawValue(ScheduleFrequency value) {
  switch (value) {
    case ScheduleFrequency::daily: return "daily";
    case ScheduleFrequency::weekly: return "weekly";
    case ScheduleFrequency::monthly: return "monthly";
  }
  return {};
}

std::unique_ptr<icu::Calendar> makeCurrentCalendar() {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createDefault(), status);
  if (U_FAILURE(status)) throw std::runtime_error("calendar unavailable");
  return calendar;
}

std::string ExportSchedule::description() const {
  const std::string time = timeText(hour, minute);
  switch (frequency) {
    case ScheduleFrequency::daily: return "Daily at " + time;
    case ScheduleFrequency::weekly: {
      static const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
      const int day = dayOfWeek.value_or(1);
      return std::string("Every ") + names[(day >= 1 && day <= 7) ? day - 1 : 0] + " at " + time;
    }
    case ScheduleFrequency::monthly:
      return "Monthly on the " + (dayOfMonth ? ordinal(*dayOfMonth) : std::string("1st")) +
             " at " + time;
  }
  return {};
}

std::optional<ExportDate> ExportSchedule::mostRecentOccurrence(
    ExportDate now, const icu::Calendar& calendar) const {
  if (frequency == ScheduleFrequency::daily) {
    auto view = automationSchedule();
    return ExportAutomationKit::AutomationScheduleDateMath::latestFireDate(*view, now, &calendar);
  }
  std::unique_ptr<icu::Calendar> cursor(calendar.clone());
  UErrorCode status = U_ZERO_ERROR;
  cursor->setTime(toUDate(now), status);
  if (frequency == ScheduleFrequency::weekly) {
    const int wanted = dayOfWeek.value_or(1);
    for (int back = 0; back <= 8; ++back) {
      const int year = cursor->get(UCAL_YEAR, status);
      const int month = cursor->get(UCAL_MONTH, status);
      const int day = cursor->get(UCAL_DATE, status);
      if (cursor->get(UCAL_DAY_OF_WEEK, status) == wanted) {
        const ExportDate candidate = wallClock(calendar, year, month, day, hour, minute);
        if (candidate < now) return candidate;
      }
      cursor->add(UCAL_DATE, -1, status);
    }
    return std::nullopt;
  }
  const int wanted = dayOfMonth.value_or(1);
  if (wanted < 1) return std::nullopt;
  cursor->set(UCAL_DATE, 1);
  for (int back = 0; back <= 13; ++back) {
    const int year = cursor->get(UCAL_YEAR, status);
    const int month = cursor->get(UCAL_MONTH, status);
    const int length = cursor->getActualMaximum(UCAL_DATE, status);
    // A day the month lacks is matched by 00:00 of the next month's 1st.
    const ExportDate candidate = wanted <= length
                                     ? wallClock(calendar, year, month, wanted, hour, minute)
                                     : wallClock(calendar, year, month + 1, 1, 0, 0);
    if (candidate < now) return candidate;
    cursor->add(UCAL_MONTH, -1, status);
  }
  return std::nullopt;
}

bool ExportSchedule::isDue(ExportDate now, std::optional<ExportDate> lastRun) const {
  if (!isEnabled) return false;
  const auto calendar = makeCurrentCalendar();
  const auto occurrence = mostRecentOccurrence(now, *calendar);
  if (!occurrence) return false;
  if (!lastRun) return true;
  return *lastRun < *occurrence;
}

std::optional<ExportAutomationKit::AutomationSchedule> ExportSchedule::automationSchedule() const {
  using namespace ExportAutomationKit;
  if (frequency == ScheduleFrequency::monthly) return std::nullopt;
  std::int64_t weekday = 1;
  if (dayOfWeek) {
    const int day = std::clamp(*dayOfWeek, 1, 7);
    weekday = day == 1 ? 7 : day - 1;
  }
  std::int64_t lookback = 30;
  switch (relativeDateRange) {
    case RelativeDateRange::today:
    case RelativeDateRange::yesterday: lookback = 1; break;
    case RelativeDateRange::last7Days:
    case RelativeDateRange::thisWeek:
    case RelativeDateRange::lastWeek: lookback = 7; break;
    default: lookback = 30; break;
  }
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString zoneID;
  zone->getID(zoneID);
  std::string zoneName;
  zoneID.toUTF8String(zoneName);
  return AutomationSchedule(isEnabled,
                            frequency == ScheduleFrequency::daily
                                ? AutomationScheduleFrequency::daily
                                : AutomationScheduleFrequency::weekly,
                            hour, minute, weekday, lookback, zoneName, lastRunAt);
}

void to_json(nlohmann::json& json, const ExportSchedule& s) {
  json = {{"frequency", rawValue(s.frequency)},
          {"hour", s.hour},
          {"minute", s.minute},
          {"format", s.format},
          {"sections", s.sections},
          {"relativeDateRange", rawValue(s.relativeDateRange)},
          {"isEnabled", s.isEnabled}};
  if (s.dayOfWeek) json["dayOfWeek"] = *s.dayOfWeek;
  if (s.dayOfMonth) json["dayOfMonth"] = *s.dayOfMonth;
  if (s.outputPath) json["outputPath"] = *s.outputPath;
  if (s.deliveryDestination) json["deliveryDestination"] = *s.deliveryDestination;
  if (s.lastRunAt) json["lastRunAt"] = referenceSeconds(*s.lastRunAt);
  if (s.lastRunSuccess) json["lastRunSuccess"] = *s.lastRunSuccess;
  if (s.lastRunError) json["lastRunError"] = *s.lastRunError;
}

void from_json(const nlohmann::json& json, ExportSchedule& value) {
  ExportSchedule s;
  const auto frequency = json.at("frequency").get<std::string>();
  if (frequency == "daily") s.frequency = ScheduleFrequency::daily;
  else if (frequency == "weekly") s.frequency = ScheduleFrequency::weekly;
  else if (frequency == "monthly") s.frequency = ScheduleFrequency::monthly;
  else throw std::invalid_argument("Cannot initialize ScheduleFrequency from invalid value " + frequency);
  s.hour = json.at("hour").get<int>();
  s.minute = json.at("minute").get<int>();
  s.format = json.at("format").get<ExportFormat>();
  s.sections = json.at("sections").get<ExportSectionSelection>();
  const auto range = relativeDateRangeFromRaw(json.at("relativeDateRange").get<std::string>());
  if (!range) throw std::invalid_argument("Cannot initialize RelativeDateRange from invalid value");
  s.relativeDateRange = *range;
  s.isEnabled = json.at("isEnabled").get<bool>();
  if (json.contains("dayOfWeek")) s.dayOfWeek = json.at("dayOfWeek").get<int>();
  if (json.contains("dayOfMonth")) s.dayOfMonth = json.at("dayOfMonth").get<int>();
  if (json.contains("outputPath")) s.outputPath = json.at("outputPath").get<std::string>();
  if (json.contains("deliveryDestination"))
    s.deliveryDestination = json.at("deliveryDestination").get<ExportDeliveryDestination>();
  if (json.contains("lastRunAt"))
    s.lastRunAt = dateFromReferenceSeconds(json.at("lastRunAt").get<double>());
  if (json.contains("lastRunSuccess")) s.lastRunSuccess = json.at("lastRunSuccess").get<bool>();
  if (json.contains("lastRunError")) s.lastRunError = json.at("lastRunError").get<std::string>();
  value = std::move(s);
}

ExportScheduleStore::ExportScheduleStore(std::filesystem::path folder, const Clock& clock)
    : m_clock(clock) {
  std::error_code error;
  if (std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  m_storageURL = folder / kFileName;
  load();
}

void ExportScheduleStore::setSchedule(std::optional<ExportSchedule> schedule) {
  m_schedule = std::move(schedule);
  if (m_observer) m_observer();
}

void ExportScheduleStore::load() {
  std::error_code error;
  if (!std::filesystem::exists(m_storageURL, error)) return;
  try {
    std::ifstream in(m_storageURL, std::ios::binary);
    if (!in) throw std::runtime_error("The file could not be opened.");
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto schedule = nlohmann::json::parse(buffer.str()).get<ExportSchedule>();
    m_fileUndecodable = false;
    setSchedule(std::move(schedule));
  } catch (const std::exception& e) {
    m_fileUndecodable = true;
    logLine("ExportScheduleStore", std::string("Failed to load schedule: ") + e.what(),
            LogLevel::Warning);
  }
}

bool ExportScheduleStore::save() {
  if (!m_schedule) return false;
  try {
    if (m_fileUndecodable) {
      keepAside(m_storageURL);
      m_fileUndecodable = false;
    }
    writeFileAtomically(m_storageURL, nlohmann::json(*m_schedule).dump(2) + "\n");
    m_lastSaveError.clear();
    return true;
  } catch (const std::exception& e) {
    logLine("ExportScheduleStore", std::string("Failed to save schedule: ") + e.what(),
            LogLevel::Error);
    m_lastSaveError = e.what();
    return false;
  }
}

bool ExportScheduleStore::clear() {
  setSchedule(std::nullopt);
  std::error_code error;
  if (m_fileUndecodable) keepAside(m_storageURL);
  m_fileUndecodable = false;
  std::filesystem::remove(m_storageURL, error);
  if (error) {
    logLine("ExportScheduleStore", "Failed to remove schedule: " + error.message(), LogLevel::Error);
    m_lastSaveError = error.message();
    return false;
  }
  m_lastSaveError.clear();
  return true;
}

bool ExportScheduleStore::setEnabled(bool enabled) {
  if (!m_schedule) return true;
  auto copy = *m_schedule;
  copy.isEnabled = enabled;
  setSchedule(std::move(copy));
  return save();
}

void ExportScheduleStore::recordRun(bool success, std::optional<std::string> error) {
  if (!m_schedule) return;
  auto copy = *m_schedule;
  copy.lastRunAt = m_clock.now();
  copy.lastRunSuccess = success;
  copy.lastRunError = std::move(error);
  setSchedule(std::move(copy));
  save();
}

}  // namespace kelvra
