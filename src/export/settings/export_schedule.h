#pragma once

// The one export schedule, its rules in time, and the file that keeps it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <unicode/calendar.h>

#include "base/clock.h"
#include "export/settings/export_settings.h"
#include "export_automation/automation_schedule.h"


namespace kelvra {

enum class ScheduleFrequency { daily, weekly, monthly };
std::string rawValue(ScheduleFrequency value);

struct ExportSchedule {
  ScheduleFrequency frequency = ScheduleFrequency::daily;
  int hour = 9;
  int minute = 0;
  std::optional<int> dayOfWeek;   // 1 = Sunday … 7 = Saturday
  std::optional<int> dayOfMonth;  // 1 … 31
  ExportFormat format = ExportFormat::csv;
  ExportSectionSelection sections;
  RelativeDateRange relativeDateRange = RelativeDateRange::today;
  std::optional<std::string> outputPath;
  std::optional<ExportDeliveryDestination> deliveryDestination;
  bool isEnabled = true;
  std::optional<ExportDate> lastRunAt;
  std::optional<bool> lastRunSuccess;
  std::optional<std::string> lastRunError;

  std::string description() const;
  // Latest scheduled moment up to `now` in `calendar`'s zone.
  std::optional<ExportDate> mostRecentOccurrence(ExportDate now,
                                                 const icu::Calendar& calendar) const;
  // In the current calendar and time zone.
  bool isDue(ExportDate now, std::optional<ExportDate> lastRun) const;
  std::optional<ExportAutomationKit::AutomationSchedule> automationSchedule() const;

  bool operator==(const ExportSchedule&) const = default;
};

// A Gregorian calendar in the process's current time zone.
std::unique_ptr<icu::Calendar> makeCurrentCalendar();

void to_json(nlohmann::json& json, const ExportSchedule& value);
void from_json(const nlohmann::json& json, ExportSchedule& value);

// Holds export-schedule.json. Main thread only; nothing throws. An unreadable
// file is reported once and kept aside as "<name>.corrupt" before a save
// replaces it; save answers whether the file now holds the schedule.
class ExportScheduleStore {
 public:
  static constexpr const char* kFileName = "export-schedule.json";

  ExportScheduleStore(std::filesystem::path folder, const Clock& clock);

  const std::optional<ExportSchedule>& schedule() const { return m_schedule; }
  void setSchedule(std::optional<ExportSchedule> schedule);
  const std::filesystem::path& storageURL() const { return m_storageURL; }
  void setObserver(std::function<void()> observer) { m_observer = std::move(observer); }

  void load();
  // save and setEnabled answer whether the file now holds the schedule, clear
  // whether the file is gone (a schedule left on disk would come back and run
  // after a restart); lastSaveError() says why the newest of them failed.
  bool save();
  bool clear();
  bool setEnabled(bool enabled);
  void recordRun(bool success, std::optional<std::string> error);
  const std::string& lastSaveError() const { return m_lastSaveError; }

 private:
  std::filesystem::path m_storageURL;
  const Clock& m_clock;
  std::optional<ExportSchedule> m_schedule;
  std::function<void()> m_observer;
  bool m_fileUndecodable = false;
  std::string m_lastSaveError;
};

}  // namespace kelvra
