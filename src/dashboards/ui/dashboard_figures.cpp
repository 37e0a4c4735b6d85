#include "dashboards/ui/dashboard_figures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/hour_labels.h"
#include "ui/chart_geometry/axis_scale.h"
#include "ui/chart_geometry/heatmap_layout.h"
#include "ui/kit/text/kit_text.h"

namespace kelvra {

PeriodDeltaBadge periodDeltaBadge(const std::optional<PeriodDelta>& delta) {
  PeriodDeltaBadge badge;
  if (!delta || !(delta->previousTotalSeconds > 0)) return badge;
  const double change = std::isfinite(delta->percentChange) ? delta->percentChange : 0;
  badge.visible = true;
  badge.rising = change > 0;
  char text[48];
  std::snprintf(text, sizeof text, "%.0f%%", std::abs(change));
  badge.text = text;
  return badge;
}

double trendYAxisMax(const std::vector<double>& hours) {
  return chart::maxWithHeadroom(hours, 1.15, 1);
}

double visitsAxisMax(const std::vector<double>& counts) {
  return chart::maxWithHeadroom(counts, 1.15, 1);
}

Distribution splitDistribution(const std::vector<NamedSeconds>& ranked, std::size_t shown) {
  Distribution distribution;
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (i < shown) {
      distribution.items.push_back(ranked[i]);
    } else {
      distribution.otherSeconds += ranked[i].seconds;
    }
  }
  return distribution;
}

std::vector<DonutSlice> donutSlices(const Distribution& distribution) {
  std::vector<DonutSlice> slices;
  for (const NamedSeconds& item : distribution.items) {
    if (std::isfinite(item.seconds) && item.seconds > 0)
      slices.push_back({item.name, item.seconds, item.name});
  }
  if (std::isfinite(distribution.otherSeconds) && distribution.otherSeconds > 0) {
    slices.push_back({"__other", distribution.otherSeconds, "Other"});
  }
  return slices;
}

std::string weekdayShortLabel(int weekday) {
  static const std::array<const char*, 7> kLabels = {"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};
  return weekday >= 0 && weekday < 7 ? kLabels[static_cast<std::size_t>(weekday)] : "";
}

std::string heatmapCellTooltip(int weekday, int hour, std::optional<double> seconds) {
  if (!seconds) return "No data";
  return weekdayShortLabel(weekday) + " " + compactHourLabel(hour) + ": " +
         kit::formatDurationShort(*seconds);
}

HeatmapGrid heatmapGrid(const std::vector<HeatmapCell>& cells) {
  std::vector<chart::GridEntry> entries;
  entries.reserve(cells.size());
  for (const HeatmapCell& cell : cells)
    entries.push_back({cell.weekday, cell.hour, cell.totalSeconds});
  chart::DenseGrid dense = chart::denseGrid(7, 24, entries);
  HeatmapGrid grid;
  grid.tooltips.reserve(dense.values.size());
  for (std::size_t i = 0; i < dense.values.size(); ++i) {
    const int weekday = static_cast<int>(i / 24);
    const int hour = static_cast<int>(i % 24);
    grid.tooltips.push_back(heatmapCellTooltip(
        weekday, hour, dense.present[i] ? std::optional<double>(dense.values[i]) : std::nullopt));
  }
  grid.seconds = std::move(dense.values);
  return grid;
}

double sharePercent(double part, double total) {
  if (!(total > 0) || !std::isfinite(total) || !std::isfinite(part)) return 0;
  return part / total * 100;
}

QString durationText(double seconds) {
  return QString::fromStdString(kit::formatDurationShort(seconds));
}

std::string formatSharePercent(double percent) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f%%", std::isfinite(percent) ? percent : 0.0);
  return text;
}

double shareBarFraction(double percent) {
  if (!std::isfinite(percent)) return 0;
  return std::clamp(percent / 100, 0.0, 1.0);
}

std::string rankLabel(std::size_t index) {
  char text[24];
  std::snprintf(text, sizeof text, "%02zu", index + 1);
  return text;
}

std::string countLabel(std::size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun;
}

std::optional<std::string> loadMoreLabel(int loadedCount, int totalCount, int pageSize) {
  const int remaining = totalCount - loadedCount;
  if (remaining <= 0) return std::nullopt;
  return "Load " + std::to_string(std::min(remaining, pageSize)) + " more of " +
         std::to_string(remaining) + " remaining sessions";
}

ContextSwitchSummary summarizeContextSwitches(const std::vector<ContextSwitchPoint>& points) {
  ContextSwitchSummary summary;
  for (const ContextSwitchPoint& point : points) {
    summary.totalSwitches += point.switchCount;
    if (!summary.peak || point.switchCount > summary.peak->switchCount) summary.peak = point;
  }
  return summary;
}

std::string decimalSecondsText(double seconds) {
  if (!std::isfinite(seconds)) return "0.0";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
  std::string decimal(text, result.ptr);
  if (decimal.find('.') == std::string::npos) decimal += ".0";
  return decimal;
}

namespace {

template <typename Range, typename Text>
std::string sortedJoined(const Range& range, Text text) {
  std::vector<std::string> parts;
  for (const auto& item : range) parts.push_back(text(item));
  std::sort(parts.begin(), parts.end());
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += ",";
    joined += part;
  }
  return joined;
}

}  // namespace

std::string detailsAnalyticsKey(const FilterSnapshot& filters) {
  const auto same = [](const std::string& s) { return s; };
  const auto bound = [](const std::optional<double>& value) {
    return value ? decimalSecondsText(*value) : "-1.0";
  };
  // Numbers sort as numbers: "10" after "9".
  std::vector<int> weekdays(filters.weekdayFilter.begin(), filters.weekdayFilter.end());
  std::string weekdayText;
  for (int weekday : weekdays) {
    if (!weekdayText.empty()) weekdayText += ",";
    weekdayText += std::to_string(weekday);
  }
  std::string cells;
  for (const HeatmapCellCoordinate& cell :
       filters.selectedHeatmapCells) {  // a set: already in order
    if (!cells.empty()) cells += ",";
    cells += std::to_string(cell.weekday) + "-" + std::to_string(cell.hour);
  }
  std::vector<std::pair<int, int>> rangeHours;
  for (const TimeOfDayRange& range : filters.timeOfDayRanges)
    rangeHours.emplace_back(range.startHour, range.endHour);
  std::sort(rangeHours.begin(), rangeHours.end());
  std::string ranges;
  for (const auto& [start, end] : rangeHours) {
    if (!ranges.empty()) ranges += ",";
    ranges += std::to_string(start) + "-" + std::to_string(end);
  }
  return decimalSecondsText(secondsSince1970(filters.startDate)) + "|" +
         decimalSecondsText(secondsSince1970(filters.endDate)) + "|" +
         rawValue(filters.granularity) + "|" + sortedJoined(filters.selectedApps, same) + "|" +
         sortedJoined(filters.selectedCategories, same) + "|" + cells + "|" + ranges + "|" +
         weekdayText + "|" + bound(filters.minDurationSeconds) + "|" +
         bound(filters.maxDurationSeconds);
}

}  // namespace kelvra
