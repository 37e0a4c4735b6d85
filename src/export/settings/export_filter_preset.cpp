#include "export/settings/export_filter_preset.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "base/atomic_file.h"
#include "base/hour_labels.h"
#include "base/log.h"

namespace kelvra {
namespace {

constexpr double kReferenceOffset = 978307200.0;  // 2001-01-01 in Unix seconds

std::string durationLabel(double seconds) {
  char buffer[64];
  if (seconds >= 3600)
    std::snprintf(buffer, sizeof buffer, "%.1fh", seconds / 3600);
  else if (seconds >= 60)
    std::snprintf(buffer, sizeof buffer, "%.0fm", seconds / 60);
  else
    std::snprintf(buffer, sizeof buffer, "%.0fs", seconds);
  return buffer;
}

TimeRangeConfig makeRange(const char* name, int start, int end) {
  return TimeRangeConfig{makeUuid(), name, start, end};
}

}  // namespace

double referenceSeconds(ExportDate date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count() - kReferenceOffset;
}
ExportDate dateFromReferenceSeconds(double seconds) {
  return ExportDate(std::chrono::duration_cast<ExportDate::duration>(
      std::chrono::duration<double>(seconds + kReferenceOffset)));
}

std::string rawValue(AppFilterMode value) {
  return value == AppFilterMode::include ? "include" : "exclude";
}
std::string displayName(AppFilterMode value) {
  return value == AppFilterMode::include ? "Include only" : "Exclude";
}
std::string description(AppFilterMode value) {
  return value == AppFilterMode::include ? "Export only selected apps"
                                         : "Export all apps except selected";
}

std::string TimeRangeConfig::displayName() const {
  if (!name.empty()) return name;
  return formatHour12(startHour) + " \u2013 " + formatHour12(endHour);
}

const TimeRangeConfig& TimeRangeConfig::workHours() {
  static const TimeRangeConfig range = makeRange("Work Hours", 9, 17);
  return range;
}
const TimeRangeConfig& TimeRangeConfig::earlyMorning() {
  static const TimeRangeConfig range = makeRange("Early Morning", 5, 9);
  return range;
}
const TimeRangeConfig& TimeRangeConfig::evening() {
  static const TimeRangeConfig range = makeRange("Evening", 17, 22);
  return range;
}
const TimeRangeConfig& TimeRangeConfig::lateNight() {
  static const TimeRangeConfig range = makeRange("Late Night", 22, 5);
  return range;
}

const std::set<int>& ExportFilterPreset::allDays() {
  static const std::set<int> days{0, 1, 2, 3, 4, 5, 6};
  return days;
}
const std::set<int>& ExportFilterPreset::weekdaysOnly() {
  static const std::set<int> days{1, 2, 3, 4, 5};
  return days;
}
const std::set<int>& ExportFilterPreset::weekendsOnly() {
  static const std::set<int> days{0, 6};
  return days;
}

const std::vector<ExportFilterPreset>& ExportFilterPreset::builtInPresets() {
  static const std::vector<ExportFilterPreset> presets = [] {
    const ExportDate now = std::chrono::system_clock::now();
    auto preset = [&](const char* id, const char* name, std::vector<TimeRangeConfig> ranges,
                      std::set<int> days, std::optional<double> min, std::optional<double> max,
                      const char* text) {
      ExportFilterPreset p;
      p.id = id;
      p.name = name;
      p.createdAt = p.modifiedAt = now;
      p.timeRanges = std::move(ranges);
      p.selectedWeekdays = std::move(days);
      p.minDurationSeconds = min;
      p.maxDurationSeconds = max;
      p.description = text;
      return p;
    };
    return std::vector<ExportFilterPreset>{
        preset("10000000-0000-0000-0000-000000000001", "Work Hours (9\u20135 Weekdays)",
               {TimeRangeConfig::workHours()}, weekdaysOnly(), std::nullopt, std::nullopt,
               "Export only data from 9 AM to 5 PM, Monday through Friday"),
        preset("10000000-0000-0000-0000-000000000002", "After Hours",
               {makeRange("After Hours", 17, 9)}, allDays(), std::nullopt, std::nullopt,
               "Export data outside of typical work hours (5 PM \u2013 9 AM)"),
        preset("10000000-0000-0000-0000-000000000003", "Weekends Only", {}, weekendsOnly(),
               std::nullopt, std::nullopt, "Export only Saturday and Sunday data"),
        preset("10000000-0000-0000-0000-000000000004", "Deep Work Sessions", {}, allDays(), 1800.0,
               std::nullopt, "Export only sessions lasting 30 minutes or longer"),
        preset("10000000-0000-0000-0000-000000000005", "Quick Tasks", {}, allDays(), std::nullopt,
               300.0, "Export only brief sessions under 5 minutes"),
    };
  }();
  return presets;
}

std::string ExportFilterPreset::summary() const {
  std::vector<std::string> parts;
  if (!selectedApps.empty()) {
    const auto count = selectedApps.size();
    parts.push_back(std::to_string(count) + " app" + (count == 1 ? "" : "s") +
                    (appFilterMode == AppFilterMode::include ? " only" : " excluding"));
  }
  if (timeRanges.size() == 1)
    parts.push_back(timeRanges.front().displayName());
  else if (timeRanges.size() > 1)
    parts.push_back(std::to_string(timeRanges.size()) + " time ranges");
  if (selectedWeekdays.size() < 7) {
    if (selectedWeekdays == weekdaysOnly()) {
      parts.push_back("Weekdays");
    } else if (selectedWeekdays == weekendsOnly()) {
      parts.push_back("Weekends");
    } else {
      static const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
      std::string days;
      for (int day : selectedWeekdays) {
        if (day < 0 || day > 6) continue;
        if (!days.empty()) days += ", ";
        days += names[day];
      }
      parts.push_back(days);
    }
  }
  if (minDurationSeconds) parts.push_back("\u2265 " + durationLabel(*minDurationSeconds));
  if (maxDurationSeconds) parts.push_back("\u2264 " + durationLabel(*maxDurationSeconds));
  if (parts.empty()) return "No filters";
  std::string out = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) out += " \u2022 " + parts[i];
  return out;
}

void ExportFilterPreset::apply(FilterSnapshot& snapshot,
                               const std::set<std::string>& knownApps) const {
  if (!selectedApps.empty()) {
    if (appFilterMode == AppFilterMode::include) {
      snapshot.selectedApps = selectedApps;
    } else {
      const std::set<std::string>& base =
          snapshot.selectedApps.empty() ? knownApps : snapshot.selectedApps;
      std::set<std::string> kept;
      for (const auto& app : base)
        if (!selectedApps.contains(app)) kept.insert(app);
      // Excluding every known app must not widen to "all apps".
      if (kept.empty() && !base.empty()) kept.insert(std::string());
      if (!base.empty()) snapshot.selectedApps = std::move(kept);
    }
  }
  snapshot.timeOfDayRanges.clear();
  for (const auto& range : timeRanges) {
    TimeOfDayRange out;
    out.startHour = std::clamp(range.startHour, 0, 23);
    out.endHour = std::clamp(range.endHour, 0, 23);
    snapshot.timeOfDayRanges.push_back(out);
  }
  if (selectedWeekdays.size() < 7) snapshot.weekdayFilter = selectedWeekdays;
  snapshot.minDurationSeconds = minDurationSeconds;
  snapshot.maxDurationSeconds = maxDurationSeconds;
}

void to_json(nlohmann::json& json, const TimeRangeConfig& value) {
  json = {{"id", value.id}, {"name", value.name}, {"startHour", value.startHour},
          {"endHour", value.endHour}};
}
void from_json(const nlohmann::json& json, TimeRangeConfig& value) {
  value.id = json.at("id").get<std::string>();
  value.name = json.at("name").get<std::string>();
  value.startHour = json.at("startHour").get<int>();
  value.endHour = json.at("endHour").get<int>();
}

void to_json(nlohmann::json& json, const ExportFilterPreset& value) {
  json = {{"id", value.id},
          {"name", value.name},
          {"createdAt", referenceSeconds(value.createdAt)},
          {"modifiedAt", referenceSeconds(value.modifiedAt)},
          {"selectedApps", value.selectedApps},
          {"appFilterMode", rawValue(value.appFilterMode)},
          {"timeRanges", value.timeRanges},
          {"selectedWeekdays", value.selectedWeekdays}};
  if (value.minDurationSeconds) json["minDurationSeconds"] = *value.minDurationSeconds;
  if (value.maxDurationSeconds) json["maxDurationSeconds"] = *value.maxDurationSeconds;
  if (value.description) json["description"] = *value.description;
}
void from_json(const nlohmann::json& json, ExportFilterPreset& value) {
  ExportFilterPreset p;
  p.id = json.at("id").get<std::string>();
  p.name = json.at("name").get<std::string>();
  p.createdAt = dateFromReferenceSeconds(json.at("createdAt").get<double>());
  p.modifiedAt = dateFromReferenceSeconds(json.at("modifiedAt").get<double>());
  p.selectedApps = json.at("selectedApps").get<std::set<std::string>>();
  const auto mode = json.at("appFilterMode").get<std::string>();
  if (mode == "include") p.appFilterMode = AppFilterMode::include;
  else if (mode == "exclude") p.appFilterMode = AppFilterMode::exclude;
  else throw std::invalid_argument("Cannot initialize AppFilterMode from invalid value " + mode);
  p.timeRanges = json.at("timeRanges").get<std::vector<TimeRangeConfig>>();
  p.selectedWeekdays = json.at("selectedWeekdays").get<std::set<int>>();
  if (json.contains("minDurationSeconds")) p.minDurationSeconds = json.at("minDurationSeconds").get<double>();
  if (json.contains("maxDurationSeconds")) p.maxDurationSeconds = json.at("maxDurationSeconds").get<double>();
  if (json.contains("description")) p.description = json.at("description").get<std::string>();
  value = std::move(p);
}

void keepAside(const std::filesystem::path& path) {
  std::error_code error;
  auto aside = path;
  aside += ".corrupt";
  std::filesystem::copy_file(path, aside, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::permissions(aside, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write, error);
}

ExportFilterPresetStore::ExportFilterPresetStore(std::filesystem::path folder, const Clock& clock)
    : m_clock(clock) {
  std::error_code error;
  if (std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  m_storageURL = folder / kFileName;
  load();
}

void ExportFilterPresetStore::setPresets(std::vector<ExportFilterPreset> presets) {
  const bool changed = presets != m_presets;
  m_presets = std::move(presets);
  if (changed && m_observer) m_observer();
}

void ExportFilterPresetStore::load() {
  std::error_code error;
  if (!std::filesystem::exists(m_storageURL, error)) return;
  try {
    std::ifstream in(m_storageURL, std::ios::binary);
    if (!in) throw std::runtime_error("The file could not be opened.");
    std::stringstream buffer;
    buffer << in.rdbuf();
    setPresets(nlohmann::json::parse(buffer.str()).get<std::vector<ExportFilterPreset>>());
    m_fileUndecodable = false;
  } catch (const std::exception& e) {
    m_fileUndecodable = true;
    logLine("ExportFilterPresetStore",
            std::string("Failed to load export filter presets: ") + e.what(), LogLevel::Warning);
  }
}

bool ExportFilterPresetStore::save() {
  try {
    if (m_fileUndecodable) {
      keepAside(m_storageURL);
      m_fileUndecodable = false;
    }
    writeFileAtomically(m_storageURL, nlohmann::json(m_presets).dump(2) + "\n");
    return true;
  } catch (const std::exception& e) {
    logLine("ExportFilterPresetStore",
            std::string("Failed to save export filter presets: ") + e.what(), LogLevel::Error);
    return false;
  }
}

void ExportFilterPresetStore::add(ExportFilterPreset preset) {
  preset.modifiedAt = m_clock.now();
  auto list = m_presets;
  list.push_back(std::move(preset));
  setPresets(std::move(list));
  save();
}

void ExportFilterPresetStore::update(ExportFilterPreset preset) {
  auto list = m_presets;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const ExportFilterPreset& p) { return p.id == preset.id; });
  if (it == list.end()) return;
  preset.modifiedAt = m_clock.now();
  *it = std::move(preset);
  setPresets(std::move(list));
  save();
}

void ExportFilterPresetStore::remove(const std::string& id) {
  auto list = m_presets;
  std::erase_if(list, [&](const ExportFilterPreset& p) { return p.id == id; });
  setPresets(std::move(list));
  save();
}

ExportFilterPreset ExportFilterPresetStore::duplicate(const ExportFilterPreset& preset) {
  ExportFilterPreset copy = preset;
  copy.id = makeUuid();
  copy.name += " Copy";
  copy.createdAt = copy.modifiedAt = m_clock.now();
  auto list = m_presets;
  list.push_back(copy);
  setPresets(std::move(list));
  save();
  return copy;
}

}  // namespace kelvra
