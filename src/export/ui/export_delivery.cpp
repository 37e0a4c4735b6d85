#include "export/ui/export_delivery.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include <unistd.h>

#include "export/settings/export_settings.h"
#include "export/ui/export_filter_choice.h"

namespace kelvra {
namespace {

std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool isSensitiveSection(ExportSection section) {
  switch (section) {
    case ExportSection::rawSessions:
    case ExportSection::webHistory:
    case ExportSection::topDomains:
    case ExportSection::inputTopWords:
    case ExportSection::inputTopKeys:
    case ExportSection::inputCursorHeatmap:
    case ExportSection::inputTypingIntensity:
    case ExportSection::inputRawKeystrokes:
    case ExportSection::inputRawMouseEvents:
      return true;
    default:
      return false;
  }
}

bool includesSensitiveSections(const std::vector<ExportSection>& sections) {
  return std::any_of(sections.begin(), sections.end(), isSensitiveSection);
}

std::string manualExportFilenameSuffix(const std::vector<ExportFormat>& formats) {
  const std::string stamp = "-YYYYMMDD-HHMMSS";
  const bool bothMarkdowns =
      std::find(formats.begin(), formats.end(), ExportFormat::markdown) != formats.end() &&
      std::find(formats.begin(), formats.end(), ExportFormat::obsidian) != formats.end();
  std::vector<std::string> endings;
  for (const auto format : formats) {
    std::string ending = fileExtension(format);
    // The engine names the two Markdown files apart when both are written.
    if (bothMarkdowns && (format == ExportFormat::markdown || format == ExportFormat::obsidian))
      ending = "-" + rawValue(format) + ".md";
    if (std::find(endings.begin(), endings.end(), ending) == endings.end())
      endings.push_back(ending);
  }
  std::string text = stamp;
  for (std::size_t i = 0; i < endings.size(); ++i) {
    if (i > 0) text += ", ";
    if (i == 0 && endings[i].front() != '-') text += ".";
    text += endings[i];
  }
  return text;
}

std::string autoExportFileName(const std::string& typedTemplate, ExportFormat primary) {
  return ExportSettings::sanitizedFilename(typedTemplate, "screen-time-auto") + "." +
         fileExtension(primary);
}

std::string shortenedHomePath(const std::string& path, const std::string& home) {
  if (home.empty() || home == "/") return path;
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (path == base) return "~";
  if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
      path[base.size()] == '/')
    return "~" + path.substr(base.size());
  return path;
}

TypedFolderCheck checkTypedFolder(const std::string& typed, const std::string& home) {
  std::string text = trimmedWhitespace(typed);
  if (text.empty()) return {std::nullopt, "Type the path of a folder."};
  if (text == "~" || text.rfind("~/", 0) == 0) text = home + text.substr(1);
  if (!std::filesystem::path(text).is_absolute())
    return {std::nullopt, "Type a full path, starting with / or ~."};
  // Kept as typed: ".." through a link means what the file system says.
  std::string normal = text;
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  const std::string shown = shortenedHomePath(normal, home);
  std::error_code error;
  const auto status = std::filesystem::status(normal, error);
  if (status.type() == std::filesystem::file_type::not_found)
    return {std::nullopt, "There is no folder at " + shown + "."};
  if (error) return {std::nullopt, "kelvra cannot look at " + shown + "."};
  if (status.type() != std::filesystem::file_type::directory)
    return {std::nullopt, shown + " is not a folder."};
  if (::access(normal.c_str(), W_OK | X_OK) != 0)
    return {std::nullopt, "kelvra cannot write to " + shown + "."};
  return {normal, {}};
}

std::string runSummary(std::size_t sectionCount, std::size_t formatCount,
                       const std::optional<ExportFilterPreset>& preset, std::size_t appCount,
                       std::size_t categoryCount, ExportDeliveryKind kind) {
  std::string text = "Exports " + plural(sectionCount, "data section") + " as " +
                     plural(formatCount, "file format") + " for the selected date range";
  if (preset && presetFiltersSomething(*preset))
    text += " with " + lowered(preset->name) + " filter";
  if (appCount > 0) text += " filtered to " + plural(appCount, "app");
  if (categoryCount > 0)
    text +=
        " and " + std::to_string(categoryCount) + " categor" + (categoryCount == 1 ? "y" : "ies");
  if (kind == ExportDeliveryKind::externalAPI) text += " to the configured external API";
  return text;
}

DeliverySummary deliverySummary(const std::vector<ExportDeliveryResult>& results) {
  DeliverySummary summary;
  if (results.empty()) return summary;
  const auto& first = results.front();
  if (results.size() == 1) {
    summary.title = first.title();
    summary.subtitle = first.statusText();
  } else {
    summary.title = std::to_string(results.size()) + (first.kind == ExportDeliveryKind::externalAPI
                                                          ? " Exports Delivered"
                                                          : " Exports Complete");
    for (const auto& result : results)
      summary.subtitle += (summary.subtitle.empty() ? "" : ", ") + result.filename;
  }
  if (first.kind == ExportDeliveryKind::externalAPI && first.endpointURL)
    summary.endpoint = maskedURL(*first.endpointURL);
  for (const auto& result : results)
    if (result.localURL) summary.localFiles.push_back(*result.localURL);
  return summary;
}

std::string automationNote(ExportDeliveryKind kind, bool hasSchedule,
                           const std::string& autoFileName) {
  if (kind == ExportDeliveryKind::localFolder) {
    if (hasSchedule)
      return "Scheduled exports use the current sections, format, date range, and destination "
             "above. Updating this "
             "schedule also turns on Live Auto-Export.";
    return "Snapshot JSON is maintained automatically. Turn on Live Auto-Export to keep a "
           "formatted " +
           autoFileName + " file updated in this destination.";
  }
  if (hasSchedule)
    return "Scheduled exports use the current sections, format, date range, and destination above. "
           "Live Auto-Export "
           "remains local-file only.";
  return "Manual and scheduled exports can post to the external API. Live Auto-Export remains "
         "local-file only and "
         "will not call your API.";
}

std::string liveAutoExportStatusLine(std::size_t sectionCount, RelativeDateRange range,
                                     const std::string& folder, const std::string& autoFileName) {
  return "Auto-exporting " + plural(sectionCount, "section") + " \u00b7 " + displayName(range) +
         " \u00b7 " + folder + "/" + autoFileName;
}

const std::vector<RelativeDateRange>& scheduleRangeOptions() {
  using R = RelativeDateRange;
  static const std::vector<R> options{R::yesterday, R::today,    R::last7Days, R::last30Days,
                                      R::thisWeek,  R::lastWeek, R::thisMonth, R::lastMonth};
  return options;
}

ExportSchedule dailySchedule(int hour, int minute, ExportFormat format,
                             const ExportSectionSelection& sections, RelativeDateRange range,
                             const ExportDeliveryDestination& destination) {
  ExportSchedule schedule;
  schedule.frequency = ScheduleFrequency::daily;
  schedule.hour = hour;
  schedule.minute = minute;
  schedule.format = format;
  schedule.sections = sections;
  schedule.relativeDateRange = range;
  if (const auto* local = std::get_if<ExportDeliveryDestination::LocalFolder>(&destination.value))
    schedule.outputPath = local->path;
  schedule.deliveryDestination = destination;
  schedule.isEnabled = true;
  return schedule;
}

std::string shortDuration(double seconds) {
  if (seconds < 60) return std::to_string(static_cast<long long>(std::trunc(seconds))) + "s";
  if (seconds < 3600) return std::to_string(static_cast<long long>(std::trunc(seconds / 60))) + "m";
  return std::to_string(static_cast<long long>(std::trunc(seconds / 3600))) + "h";
}

std::string durationText(double seconds) {
  const auto total = static_cast<long long>(std::llround(seconds));
  const long long hours = total / 3600;
  const long long minutes = (total % 3600) / 60;
  const long long rest = total % 60;
  std::string text;
  const auto add = [&text](long long value, const char* unit) {
    if (value == 0) return;
    text += (text.empty() ? "" : " ") + std::to_string(value) + unit;
  };
  add(hours, "h");
  add(minutes, "m");
  add(rest, "s");
  return text.empty() ? "0s" : text;
}

DurationPickerParts durationPickerParts(std::optional<double> seconds) {
  if (!seconds || *seconds <= 0 || !std::isfinite(*seconds)) return {};
  static constexpr int kListedMinutes[] = {0, 5, 10, 15, 30, 45};
  const double value = *seconds;
  const double hours = std::trunc(value / 3600);
  const double minutes = std::trunc(std::fmod(value, 3600) / 60);
  const bool wholeMinutes = std::fmod(value, 60) == 0;
  const bool listedMinute = std::find(std::begin(kListedMinutes), std::end(kListedMinutes),
                                      static_cast<int>(minutes)) != std::end(kListedMinutes);
  if (wholeMinutes && hours <= 23 && listedMinute && value >= 60)
    return {static_cast<int>(hours), static_cast<int>(minutes), true, {}};
  return {0, 0, false, durationText(value)};
}

std::optional<double> durationFromParts(int hours, int minutes) {
  const double seconds = hours * 3600.0 + minutes * 60.0;
  if (seconds <= 0) return std::nullopt;
  return seconds;
}

}  // namespace kelvra
