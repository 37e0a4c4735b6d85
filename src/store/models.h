#pragma once

// Value types that travel between the screens, the filter store and the
// screen-time data service. Plain values: copied freely, safe across threads.

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvra {

// An instant. "Day" values are the local start of that day.
using Date = std::chrono::system_clock::time_point;

double secondsSince1970(Date date);
Date dateFromSeconds(double secondsSince1970);

// A fresh random identifier in the standard upper-case hyphenated form.
std::string makeUuid();

enum class TimeGranularity { day, week, month, year };

const std::vector<TimeGranularity>& allTimeGranularities();
std::string rawValue(TimeGranularity granularity);
std::optional<TimeGranularity> timeGranularityFromRaw(const std::string& raw);
std::string title(TimeGranularity granularity);
std::string trailingRangeTitle(TimeGranularity granularity);

// One window of the day; wraps past midnight when endHour < startHour and
// holds no hour when both are equal.
struct TimeOfDayRange {
  std::string id = makeUuid();
  int startHour = 0;
  int endHour = 0;

  bool containsHour(int hour) const;
  friend bool operator==(const TimeOfDayRange&, const TimeOfDayRange&) = default;
};

void to_json(nlohmann::json& json, const TimeOfDayRange& range);
// Throws nlohmann::json::exception when a key is missing or mistyped.
void from_json(const nlohmann::json& json, TimeOfDayRange& range);

struct HeatmapCellCoordinate {
  int weekday = 0;  // 0 Sunday … 6 Saturday
  int hour = 0;
  friend auto operator<=>(const HeatmapCellCoordinate&, const HeatmapCellCoordinate&) = default;
};

// The query filter every operation of the data service receives.
struct FilterSnapshot {
  Date startDate{};
  Date endDate{};
  TimeGranularity granularity = TimeGranularity::day;
  std::set<std::string> selectedApps;
  std::set<std::string> selectedCategories;
  std::set<HeatmapCellCoordinate> selectedHeatmapCells;
  std::vector<TimeOfDayRange> timeOfDayRanges;
  std::set<int> weekdayFilter;
  std::optional<double> minDurationSeconds;
  std::optional<double> maxDurationSeconds;
};

struct AppUsageSummary {
  std::string appName;
  double totalSeconds = 0;
  int sessionCount = 0;
  const std::string& id() const { return appName; }
};

struct CategoryUsageSummary {
  std::string category;
  double totalSeconds = 0;
  const std::string& id() const { return category; }
};

struct DashboardSummary {
  double totalSeconds = 0;
  double averageDailySeconds = 0;
  int focusBlocks = 0;
};

struct SparklinePoint {
  Date date{};
  double totalSeconds = 0;
  Date id() const { return date; }
};

struct HeatmapCell {
  int weekday = 0;
  int hour = 0;
  double totalSeconds = 0;
  std::string id() const;  // "1-9"
};

// A focus block is a session of at least 1500 s; totalSeconds is the whole
// day's usage, not only the time in focus blocks.
struct FocusDay {
  Date date{};
  int focusBlocks = 0;
  double totalSeconds = 0;
  Date id() const { return date; }
};

struct TrendPoint {
  std::string id = makeUuid();
  Date date{};
  double totalSeconds = 0;
};

struct SessionBucket {
  std::string id = makeUuid();
  std::string label;
  int sessionCount = 0;
};

// Rows of the input-statistics operations.
struct CursorHeatmapBin {
  int screenID = 0;
  int binX = 0;
  int binY = 0;
  int samples = 0;
  std::string id() const;  // "1-12-7"
};

struct TypedWordRow {
  std::string word;
  int count = 0;
  const std::string& id() const { return word; }
};

struct TypedKeyRow {
  int keyCode = 0;
  std::string label;
  int count = 0;
  int id() const { return keyCode; }
};

struct IntensityPoint {
  Date date{};
  int count = 0;
  Date id() const { return date; }
};

struct ClickLocation {
  double x = 0;
  double y = 0;
  int screenID = 0;
};

struct RawKeystrokeEvent {
  Date timestamp{};
  std::optional<std::string> bundleID;
  std::optional<std::string> appName;
  int keyCode = 0;
  std::int64_t modifiers = 0;
  std::optional<std::string> character;  // "char"
  bool isWordBoundary = false;
  bool secureInput = false;
};

struct RawMouseEvent {
  Date timestamp{};
  std::optional<std::string> bundleID;
  std::optional<std::string> appName;
  int kind = 0;
  int button = 0;
  double x = 0;
  double y = 0;
  int screenID = 0;
  std::optional<double> scrollDX;
  std::optional<double> scrollDY;
};

}  // namespace kelvra
