#pragma once

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "export_automation/automation_support.h"

namespace kelvra::ExportAutomationKit {

enum class AutomationScheduleFrequency { daily, weekly };
inline constexpr internal::RawValueTable<AutomationScheduleFrequency, 2>
    kAutomationScheduleFrequencyRawValues{{
        {AutomationScheduleFrequency::daily, "daily"},
        {AutomationScheduleFrequency::weekly, "weekly"},
    }};
KELVRA_AUTOMATION_RAW_ENUM(AutomationScheduleFrequency, kAutomationScheduleFrequencyRawValues)
inline constexpr std::array<AutomationScheduleFrequency, 2> kAllAutomationScheduleFrequencies{
    AutomationScheduleFrequency::daily, AutomationScheduleFrequency::weekly};
double intervalSeconds(AutomationScheduleFrequency frequency);

// The schedule of automatic exports. lookbackDays always lies within 1...30:
// the constructor, decoding and setLookbackDays clamp it.
class AutomationSchedule {
 public:
  static constexpr std::int64_t minimumLookbackDays = 1;
  static constexpr std::int64_t maximumLookbackDays = 30;
  static std::int64_t defaultLookbackDays(AutomationScheduleFrequency frequency);
  static std::int64_t clampedLookbackDays(std::int64_t days);

  AutomationSchedule(bool isEnabled, AutomationScheduleFrequency frequency,
                     std::int64_t preferredHour, std::int64_t preferredMinute, std::int64_t weekday,
                     std::optional<std::int64_t> lookbackDays, std::string timeZoneIdentifier,
                     std::optional<AutomationDate> lastExportDate);

  bool isEnabled;
  AutomationScheduleFrequency frequency;
  std::int64_t preferredHour;
  std::int64_t preferredMinute;
  std::int64_t weekday;  // 1 = Monday ... 7 = Sunday
  std::string timeZoneIdentifier;
  std::optional<AutomationDate> lastExportDate;

  std::int64_t lookbackDays() const { return m_lookbackDays; }
  void setLookbackDays(std::int64_t days) { m_lookbackDays = clampedLookbackDays(days); }

  // The named zone, or the current system zone when the name is unknown.
  std::unique_ptr<icu::TimeZone> timeZone() const;
  // A Gregorian calendar in timeZone().
  std::unique_ptr<icu::Calendar> calendar() const;

  bool operator==(const AutomationSchedule&) const = default;

 private:
  std::int64_t m_lookbackDays;
};
void to_json(nlohmann::json& json, const AutomationSchedule& value);
AutomationSchedule automationScheduleFromJSON(const nlohmann::json& json);

}  // namespace kelvra::ExportAutomationKit

namespace nlohmann {
template <>
struct adl_serializer<kelvra::ExportAutomationKit::AutomationSchedule> {
  static kelvra::ExportAutomationKit::AutomationSchedule from_json(const json& j) {
    return kelvra::ExportAutomationKit::automationScheduleFromJSON(j);
  }
  static void to_json(json& j, const kelvra::ExportAutomationKit::AutomationSchedule& value) {
    kelvra::ExportAutomationKit::to_json(j, value);
  }
};
}  // namespace nlohmann

namespace kelvra::ExportAutomationKit {

struct AutomationExportDateWindow {
  AutomationDate fireDate;
  std::vector<AutomationDate> dates;

  std::optional<AutomationDate> startDate() const {
    return dates.empty() ? std::nullopt : std::optional(dates.front());
  }
  std::optional<AutomationDate> endDate() const {
    return dates.empty() ? std::nullopt : std::optional(dates.back());
  }
  std::int64_t dayCount() const { return static_cast<std::int64_t>(dates.size()); }
  bool operator==(const AutomationExportDateWindow&) const = default;
};
void to_json(nlohmann::json& json, const AutomationExportDateWindow& value);
void from_json(const nlohmann::json& json, AutomationExportDateWindow& value);

// Pure calendar arithmetic of a schedule. Every operation takes an optional
// calendar; without one the schedule's own calendar is used.
namespace AutomationScheduleDateMath {

std::optional<AutomationDate> nextFireDate(const AutomationSchedule& schedule,
                                           AutomationDate reference,
                                           const icu::Calendar* calendar = nullptr);
std::optional<AutomationDate> latestFireDate(const AutomationSchedule& schedule,
                                             AutomationDate reference,
                                             const icu::Calendar* calendar = nullptr);
std::vector<AutomationDate> lookbackDates(const AutomationSchedule& schedule,
                                          AutomationDate fireDate,
                                          const icu::Calendar* calendar = nullptr);
std::vector<AutomationDate> catchUpDates(const AutomationSchedule& schedule,
                                         AutomationDate fireDate,
                                         const icu::Calendar* calendar = nullptr);
AutomationExportDateWindow exportDateWindow(const AutomationSchedule& schedule,
                                            AutomationDate fireDate,
                                            const icu::Calendar* calendar = nullptr);
std::vector<AutomationDate> dayStarts(AutomationDate start, AutomationDate end,
                                      const icu::Calendar& calendar);

// Calendar helpers shared with the rest of the library.
std::optional<AutomationDate> startOfDay(AutomationDate date, const icu::Calendar& calendar);
std::optional<AutomationDate> addingDays(AutomationDate date, int days,
                                         const icu::Calendar& calendar);
bool isSameDay(AutomationDate a, AutomationDate b, const icu::Calendar& calendar);

}  // namespace AutomationScheduleDateMath
}  // namespace kelvra::ExportAutomationKit
