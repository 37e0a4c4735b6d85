#pragma once

// Named, reusable export filters and the file that keeps the user's own.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "export/settings/export_settings.h"
#include "store/models.h"

namespace kelvra {

enum class AppFilterMode { include, exclude };
std::string rawValue(AppFilterMode value);
std::string displayName(AppFilterMode value);
std::string description(AppFilterMode value);

struct TimeRangeConfig {
  std::string id;
  std::string name;
  int startHour = 0;
  int endHour = 0;

  std::string displayName() const;

  static const TimeRangeConfig& workHours();
  static const TimeRangeConfig& earlyMorning();
  static const TimeRangeConfig& evening();
  static const TimeRangeConfig& lateNight();

  bool operator==(const TimeRangeConfig&) const = default;
};

struct ExportFilterPreset {
  std::string id;
  std::string name;
  ExportDate createdAt{};
  ExportDate modifiedAt{};
  std::set<std::string> selectedApps;
  AppFilterMode appFilterMode = AppFilterMode::include;
  std::vector<TimeRangeConfig> timeRanges;
  std::set<int> selectedWeekdays;  // 0 = Sunday … 6 = Saturday
  std::optional<double> minDurationSeconds;
  std::optional<double> maxDurationSeconds;
  std::optional<std::string> description;

  static const std::set<int>& allDays();
  static const std::set<int>& weekdaysOnly();
  static const std::set<int>& weekendsOnly();
  static const std::vector<ExportFilterPreset>& builtInPresets();

  std::string summary() const;
  // `knownApps` lets exclude mode mean "every app but these": the snapshot
  // can only name apps to keep, so it gets the known apps minus the excluded
  // ones (or its own selection minus them, when it had one).
  void apply(FilterSnapshot& snapshot, const std::set<std::string>& knownApps = {}) const;

  bool operator==(const ExportFilterPreset&) const = default;
};

void to_json(nlohmann::json& json, const TimeRangeConfig& value);
void from_json(const nlohmann::json& json, TimeRangeConfig& value);
void to_json(nlohmann::json& json, const ExportFilterPreset& value);
void from_json(const nlohmann::json& json, ExportFilterPreset& value);

// Dates in the stored files: seconds since 2001-01-01 00:00:00 UTC.
double referenceSeconds(ExportDate date);
ExportDate dateFromReferenceSeconds(double seconds);

// The user's saved presets in export-filter-presets.json. Main thread only.
class ExportFilterPresetStore {
 public:
  static constexpr const char* kFileName = "export-filter-presets.json";

  // `folder` is created 0700 when missing (a failure is ignored); then loads.
  ExportFilterPresetStore(std::filesystem::path folder, const Clock& clock);

  const std::vector<ExportFilterPreset>& presets() const { return m_presets; }
  const std::filesystem::path& storageURL() const { return m_storageURL; }
  void setObserver(std::function<void()> observer) { m_observer = std::move(observer); }

  // Failures are logged once each and never thrown; save answers whether the
  // file now holds the list.
  void load();
  bool save();
  void add(ExportFilterPreset preset);
  void update(ExportFilterPreset preset);
  void remove(const std::string& id);
  ExportFilterPreset duplicate(const ExportFilterPreset& preset);

 private:
  void setPresets(std::vector<ExportFilterPreset> presets);
  std::filesystem::path m_storageURL;
  const Clock& m_clock;
  std::vector<ExportFilterPreset> m_presets;
  std::function<void()> m_observer;
  bool m_fileUndecodable = false;
};

// Copies an unreadable file to "<name>.corrupt" (once) so a save cannot lose it.
void keepAside(const std::filesystem::path& path);

}  // namespace kelvra
