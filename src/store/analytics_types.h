#pragma once

// Result records of the composite and analytic operations of the screen-time
// data service. Immutable values built whole by the service.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/models.h"

namespace kelvra {

struct LongestSession {
  std::string appName;
  double durationSeconds = 0;
  Date startDate{};
};

struct PeriodSummary {
  TimeGranularity granularity = TimeGranularity::day;
  double totalSeconds = 0;
  double previousTotalSeconds = 0;
  int peakHour = 0;
  double peakHourSeconds = 0;
  int appsUsedCount = 0;
  std::string topAppName;
  double topAppSeconds = 0;
};

enum class InsightSentiment { positive, negative, neutral };

// An app named in an insight's text: the bytes of `text` its name takes, and
// the name as recorded, so that a screen can name it in its display mode.
struct InsightAppMention {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string appName;
};

struct Insight {
  std::string id = makeUuid();
  std::string icon;
  std::string text;
  InsightSentiment sentiment = InsightSentiment::neutral;
  std::vector<InsightAppMention> apps;  // in text order

  // Appends an app's name (as the text shows it) and notes where it stands.
  void appendApp(const std::string& appName, const std::string& shownName) {
    apps.push_back({text.size(), shownName.size(), appName});
    text += shownName;
  }
  // The text with each app named by `name` (its recorded name in, the name to
  // show out).
  template <typename NameFunction>
  std::string textNaming(NameFunction&& name) const {
    std::string out;
    std::size_t at = 0;
    for (const auto& app : apps) {
      if (app.offset < at || app.offset + app.length > text.size()) continue;
      out.append(text, at, app.offset - at);
      out += name(app.appName);
      at = app.offset + app.length;
    }
    out.append(text, at, std::string::npos);
    return out;
  }
};

struct WeekdayAverage {
  int weekday = 0;
  double averageSeconds = 0;
  std::string topApp;
  int id() const { return weekday; }
};

struct DailyAppBreakdown {
  std::string id = makeUuid();
  Date date{};
  std::string appName;
  double totalSeconds = 0;
};

struct HeatmapCellAppUsage {
  int weekday = 0;
  int hour = 0;
  std::string appName;
  double totalSeconds = 0;
  std::string id() const;  // "0-0-com.x"
};

struct HourlyAppUsage {
  int hour = 0;
  std::string appName;
  double totalSeconds = 0;
  std::string id() const;  // "9-com.x"
};

struct AppTransition {
  std::string fromApp;
  std::string toApp;
  int count = 0;
  std::string id() const;  // "com.a→com.b"
};

struct AppDelta {
  std::string appName;
  double currentSeconds = 0;
  double previousSeconds = 0;
  const std::string& id() const { return appName; }
};

struct PeriodDelta {
  double currentTotalSeconds = 0;
  double previousTotalSeconds = 0;
  double percentChange = 0;
  int currentAppsUsed = 0;
  int previousAppsUsed = 0;
  std::vector<AppDelta> appDeltas;
};

struct RawSession {
  std::string id = makeUuid();
  std::string appName;
  Date startTime{};
  Date endTime{};
  double durationSeconds = 0;
};

struct ContextSwitchPoint {
  Date date{};
  int hour = 0;
  int switchCount = 0;
  std::string id() const;  // "2025-03-03 00:00:00 +0000-10"
};

struct AppCategoryMapping {
  std::string appName;
  std::string category;
  const std::string& id() const { return appName; }
  friend bool operator==(const AppCategoryMapping&, const AppCategoryMapping&) = default;
};

struct DashboardCompositeData {
  DashboardSummary summary;
  std::vector<AppUsageSummary> topApps;
  std::optional<LongestSession> longestSession;
  PeriodSummary periodSummary;
  std::vector<SparklinePoint> sparklinePoints;
  std::vector<SparklinePoint> hourlyTrendPoints;
  std::vector<HeatmapCell> heatmapCells;
  double heatmapMax = 0;
  std::vector<Insight> insights;
  std::optional<PeriodDelta> periodDelta;
};

struct ReportScreenData {
  std::vector<AppUsageSummary> topApps;
  std::vector<CategoryUsageSummary> topCategories;
  std::vector<TrendPoint> trendPoints;
  PeriodSummary periodSummary;
  std::vector<WeekdayAverage> weekdayAverages;
};

struct ReviewScreenData {
  std::vector<AppUsageSummary> topApps;
  std::vector<CategoryUsageSummary> topCategories;
  std::vector<TrendPoint> trendPoints;
  std::vector<HeatmapCell> heatmapCells;
  PeriodSummary periodSummary;
  std::vector<DailyAppBreakdown> dailyBreakdown;
};

struct TrendScreenData {
  std::vector<TrendPoint> trend;
  std::vector<DailyAppBreakdown> dailyBreakdown;
  std::vector<HourlyAppUsage> hourlyAppData;
};

struct TodaySummary {
  double todayTotalSeconds = 0;
  double yesterdayTotalSeconds = 0;
  int peakHour = 0;
  double peakHourSeconds = 0;
  int appsUsedCount = 0;
  std::string topAppName;
  double topAppSeconds = 0;
};

// Calendar screens; days keyed by their local start.
struct CalendarMonthData {
  std::map<Date, double> dailyTotals;
  std::map<Date, std::vector<DailyAppBreakdown>> dailyApps;
};

struct CalendarWeekData {
  std::map<Date, std::vector<HourlyAppUsage>> hourlyByDay;
  std::map<Date, std::vector<RawSession>> rawSessionsByDay;
};

struct CalendarDayData {
  std::vector<HourlyAppUsage> hourlyData;
  std::vector<RawSession> sessions;
};

struct DetailsScreenData {
  std::vector<RawSession> sessions;
  int totalSessionCount = 0;
  double totalSeconds = 0;
  int uniqueAppCount = 0;
  std::vector<AppUsageSummary> appFilterOptions;
};

struct DetailsAnalyticsData {
  std::vector<ContextSwitchPoint> contextSwitches;
  std::vector<AppTransition> transitions;
};

// One row of the snapshot roll-up query; NaN seconds never compare equal.
struct ScreenTimeSnapshotRollupRow {
  std::string day;
  int hour = 0;
  std::string appName;
  double totalSeconds = 0;
  int sessionCount = 0;
  friend bool operator==(const ScreenTimeSnapshotRollupRow&,
                         const ScreenTimeSnapshotRollupRow&) = default;
};

// A day of the snapshot roll-up in brief: the application only ever adds
// sessions, and every added session changes the count, the seconds or the
// sessions of each day it touches.
struct ScreenTimeSnapshotDayFingerprint {
  std::int64_t rows = 0;
  double seconds = 0;
  std::int64_t sessions = 0;
  friend bool operator==(const ScreenTimeSnapshotDayFingerprint&,
                         const ScreenTimeSnapshotDayFingerprint&) = default;
};

// What the snapshot writer has read before: the scope of its rows and the
// fingerprint of each day that had rows.
struct ScreenTimeSnapshotKnownDays {
  std::string scope;
  std::map<std::string, ScreenTimeSnapshotDayFingerprint> days;
};

// The snapshot roll-up of a range, read again only where it changed.
struct ScreenTimeSnapshotRollupChanges {
  // "direct" or "all": which rows serve this range.
  std::string scope;
  // False when the day-level roll-ups cannot vouch for the days (not built,
  // or marked stale by an edit): `rows` then hold every day of the range.
  bool fingerprinted = false;
  // Every day of the range that has rows, with its fingerprint.
  std::map<std::string, ScreenTimeSnapshotDayFingerprint> fingerprints;
  // Days read again: those whose fingerprint or scope differs from the
  // known ones, and those asked for; ascending.
  std::vector<std::string> readDays;
  // The rows of the days read, in the order of the whole-range query.
  std::vector<ScreenTimeSnapshotRollupRow> rows;
};

}  // namespace kelvra
