// The composites of the screen-time queries: the dashboard, report, review
// and trend screens each read on one connection, the period summary and the
// dashboard's insights.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "store/internal/screen_time_query_support.h"

namespace kelvra {
namespace {

std::string formatNumber(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, internal::finiteOrZero(value));
  return buffer;
}

// "1h 5m" / "59m"; rounded to whole seconds, halves away from zero.
std::string formatDurationShort(double seconds) {
  seconds = internal::finiteOrZero(seconds);
  const double rounded = std::round(seconds);
  if (!(std::fabs(rounded) < 9.0e15)) return "0m";
  const auto s = static_cast<long long>(rounded);
  const long long m = (s % 3600) / 60;
  if (s < 3600) return std::to_string(m) + "m";
  return std::to_string(s / 3600) + "h " + std::to_string(m) + "m";
}

std::string dayName(int weekday) {
  static const char* names[] = {"Sundays", "Mondays", "Tuesdays", "Wednesdays", "Thursdays", "Fridays", "Saturdays"};
  if (weekday >= 0 && weekday <= 6) return names[weekday];
  return "Day " + std::to_string(weekday);
}

std::vector<TrendPoint> hourlyTrend(const LocalCalendar& calendar, Date dayStart,
                                    const std::vector<HourlyAppUsage>& rows) {
  std::map<int, double> perHour;
  for (const auto& row : rows) perHour[row.hour] += row.totalSeconds;
  std::vector<TrendPoint> points;
  for (int hour = 0; hour < 24; ++hour) {
    const auto date = calendar.dateAtHour(dayStart, hour);
    if (!date) continue;
    TrendPoint point;
    point.date = *date;
    const auto it = perHour.find(hour);
    point.totalSeconds = it == perHour.end() ? 0.0 : it->second;
    points.push_back(point);
  }
  return points;
}

}  // namespace

namespace internal {

PeriodSummary ScreenTimeQueries::periodSummary(const FilterSnapshot& filters,
                                               std::optional<std::vector<AppUsageSummary>> top,
                                               std::optional<std::vector<HeatmapCell>> cells,
                                               std::optional<UsageStats> current) {
  if (!top) top = topApps(filters, kPeriodTopApps);
  if (!current) current = usageStats(filters, false);
  const auto previous = usageStats(m_service.previousPeriodFilters(filters), false);
  if (!cells) cells = heatmap(filters);
  std::map<int, double> perHour;
  for (const auto& cell : *cells) perHour[cell.hour] += cell.totalSeconds;
  int peakHour = 0;
  double peakSeconds = 0;
  bool found = false;
  for (const auto& [hour, seconds] : perHour) {
    if (!found || seconds > peakSeconds) {
      peakHour = hour;
      peakSeconds = seconds;
      found = true;
    }
  }
  PeriodSummary summary;
  summary.granularity = filters.granularity;
  summary.totalSeconds = current->totalSeconds;
  summary.appsUsedCount = static_cast<int>(current->uniqueAppCount);
  summary.previousTotalSeconds = previous.totalSeconds;
  summary.peakHour = peakHour;
  summary.peakHourSeconds = peakSeconds;
  summary.topAppName = top->empty() ? "None" : top->front().appName;
  summary.topAppSeconds = top->empty() ? 0.0 : top->front().totalSeconds;
  return summary;
}

}  // namespace internal

// ---- insights -----------------------------------------------------------------------

namespace {

// The insights in the order they are built, and the symbol each one carries.
enum InsightKind {
  totalTimeInsight,
  dailyAverageInsight,
  topAppInsight,
  appCountInsight,
  longestSessionInsight,
  sessionLengthInsight,
  busiestDayInsight,
  lightestDayInsight,
};
constexpr std::array<const char*, 8> kInsightSymbols{
    "clock.fill",                   // totalTimeInsight
    "chart.line.downtrend.xyaxis",  // dailyAverageInsight
    "star.fill",                    // topAppInsight
    "square.grid.3x3.fill",         // appCountInsight
    "timer",                        // longestSessionInsight
    "chart.bar.fill",               // sessionLengthInsight
    "calendar",                     // busiestDayInsight
    "moon.fill",                    // lightestDayInsight
};

}  // namespace

std::vector<std::string> SQLiteScreenTimeDataService::insightSymbolNames() {
  return {kInsightSymbols.begin(), kInsightSymbols.end()};
}

std::vector<Insight> SQLiteScreenTimeDataService::buildInsights(const std::vector<AppUsageSummary>& topApps,
                                                                const std::vector<SessionBucket>& buckets,
                                                                const std::optional<LongestSession>& longestSession,
                                                                const std::vector<WeekdayAverage>& weekdayAverages,
                                                                double totalSeconds, double averageDailySeconds) const {
  std::vector<Insight> insights;
  auto add = [&](InsightKind kind, std::string text, InsightSentiment sentiment) -> Insight& {
    Insight insight;
    insight.icon = kInsightSymbols[kind];
    insight.text = std::move(text);
    insight.sentiment = sentiment;
    return insights.emplace_back(std::move(insight));
  };
  // The screens name apps in their display mode: each name is noted.
  auto appendApp = [&](Insight& insight, const std::string& appName) {
    insight.appendApp(appName, m_displayName(appName));
  };
  totalSeconds = internal::finiteOrZero(totalSeconds);
  const double averageHours = internal::finiteOrZero(averageDailySeconds) / 3600.0;
  add(totalTimeInsight,
      "Total screen time: " + formatNumber("%.1f", totalSeconds / 3600.0) +
          "h across the selected period",
      InsightSentiment::neutral);
  add(dailyAverageInsight, "Your daily average is " + formatNumber("%.1f", averageHours) + "h",
      averageHours < 4.0   ? InsightSentiment::positive
      : averageHours > 6.0 ? InsightSentiment::negative
                           : InsightSentiment::neutral);
  if (!topApps.empty()) {
    const double share = totalSeconds > 0 ? internal::finiteOrZero(topApps.front().totalSeconds) /
                                                totalSeconds * 100.0
                                          : 0.0;
    Insight& insight = add(topAppInsight, "", InsightSentiment::neutral);
    appendApp(insight, topApps.front().appName);
    insight.text += " accounts for " + formatNumber("%.0f", share) + "% of your screen time";
  }
  const std::string count = topApps.size() >= 5 ? "5+" : std::to_string(topApps.size());
  add(appCountInsight, "You used " + count + " different apps", InsightSentiment::neutral);
  if (longestSession) {
    const double seconds = internal::finiteOrZero(longestSession->durationSeconds);
    Insight& insight =
        add(longestSessionInsight, "Longest session: " + formatDurationShort(seconds) + " in ",
            seconds > 7200 ? InsightSentiment::negative : InsightSentiment::neutral);
    appendApp(insight, longestSession->appName);
  }
  if (!buckets.empty()) {
    const SessionBucket* most = &buckets.front();
    for (const auto& bucket : buckets) {
      if (bucket.sessionCount > most->sessionCount) most = &bucket;
    }
    add(sessionLengthInsight,
        "Most sessions are " + most->label + " long (" + std::to_string(most->sessionCount) +
            " sessions)",
        InsightSentiment::neutral);
  }
  if (!weekdayAverages.empty()) {
    const WeekdayAverage* busiest = &weekdayAverages.front();
    const WeekdayAverage* lightest = &weekdayAverages.front();
    for (const auto& average : weekdayAverages) {
      if (average.averageSeconds > busiest->averageSeconds) busiest = &average;
      if (average.averageSeconds < lightest->averageSeconds) lightest = &average;
    }
    appendApp(add(busiestDayInsight,
                  dayName(busiest->weekday) + " are your busiest \u2014 " +
                      formatNumber("%.1f", busiest->averageSeconds / 3600.0) + "h avg, mostly ",
                  InsightSentiment::neutral),
              busiest->topApp);
    if (weekdayAverages.size() >= 2) {
      add(lightestDayInsight,
          dayName(lightest->weekday) + " are your lightest \u2014 " +
              formatNumber("%.1f", lightest->averageSeconds / 3600.0) + "h avg",
          InsightSentiment::positive);
    }
  }
  return insights;
}

// ---- operations ---------------------------------------------------------------------

DashboardCompositeData SQLiteScreenTimeDataService::fetchDashboardComposite(const FilterSnapshot& filters,
                                                                            int topAppsLimit) {
  const int n = internal::atLeastOne(topAppsLimit);
  return withReadConnection("fetchDashboardComposite(filters:topAppsLimit:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
    DashboardCompositeData data;
    data.summary = summarizeFocusDays(fillFocusDays(q.focusDayRows(filters), filters));
    // The current totals and the current 200 top apps serve the period
    // summary, the delta and (as their first n) the top apps: one statement
    // each instead of two or three.
    const auto preceding = precedingSpanFilters(filters);
    std::optional<std::vector<AppUsageSummary>> currentTop;
    if (preceding) currentTop = q.topApps(filters, internal::kPeriodTopApps);
    if (currentTop && n <= internal::kPeriodTopApps) {
      data.topApps.assign(currentTop->begin(),
                          currentTop->begin() + std::min<std::ptrdiff_t>(n, currentTop->size()));
    } else {
      data.topApps = q.topApps(filters, n);
    }
    const auto cells = q.heatmap(filters);
    const auto current = q.usageStats(filters, false);
    data.periodSummary = q.periodSummary(filters, data.topApps, cells, current);
    for (const auto& point : makeTrendPoints(q.dailyTotals(filters), filters)) {
      data.sparklinePoints.push_back({point.date, point.totalSeconds});
    }
    data.hourlyTrendPoints = q.hourlyTrendPoints(filters);
    data.heatmapCells = fillHeatmapGrid(cells);
    for (const auto& cell : data.heatmapCells) data.heatmapMax = std::max(data.heatmapMax, cell.totalSeconds);
    data.longestSession = q.longestSession(filters);
    const auto buckets = q.sessionBuckets(filters);
    const auto averages = q.weekdayAverages(filters);
    data.insights = buildInsights(data.topApps, buckets, data.longestSession, averages, data.summary.totalSeconds,
                                  data.summary.averageDailySeconds);
    if (preceding) {
      const auto previousTop = q.topApps(*preceding, internal::kPeriodTopApps);
      const auto previous = q.usageStats(*preceding, false);
      data.periodDelta = buildPeriodDelta(
          *currentTop, previousTop, static_cast<int>(current.uniqueAppCount),
          static_cast<int>(previous.uniqueAppCount), current.totalSeconds, previous.totalSeconds);
    }
    return data;
  });
}

ReportScreenData SQLiteScreenTimeDataService::fetchReportCore(const FilterSnapshot& filters, int topAppsLimit,
                                                              int topCategoriesLimit) {
  const int apps = internal::atLeastOne(topAppsLimit);
  const int categories = internal::atLeastOne(topCategoriesLimit);
  return withReadConnection("fetchReportCore(filters:topAppsLimit:topCategoriesLimit:)", true,
                            [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
    ReportScreenData data;
    data.topApps = q.topApps(filters, apps);
    data.topCategories = q.topCategories(filters, categories);
    data.trendPoints = makeTrendPoints(q.dailyTotals(filters), filters);
    data.periodSummary = q.periodSummary(filters, data.topApps, std::nullopt);
    data.weekdayAverages = q.weekdayAverages(filters);
    return data;
  });
}

ReviewScreenData SQLiteScreenTimeDataService::fetchReviewData(const FilterSnapshot& filters, int topAppsLimit,
                                                              int topCategoriesLimit, int dailyTopN) {
  const int apps = internal::atLeastOne(topAppsLimit);
  const int categories = internal::atLeastOne(topCategoriesLimit);
  const int topN = internal::atLeastOne(dailyTopN);
  return withReadConnection("fetchReviewData(filters:topAppsLimit:topCategoriesLimit:dailyTopN:)", true,
                            [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
    ReviewScreenData data;
    data.topApps = q.topApps(filters, apps);
    data.topCategories = q.topCategories(filters, categories);
    data.trendPoints = makeTrendPoints(q.dailyTotals(filters), filters);
    data.heatmapCells = q.heatmap(filters);
    data.periodSummary = q.periodSummary(filters, data.topApps, data.heatmapCells);
    data.dailyBreakdown = dailyTopAppBreakdown(q.dailyAppRows(filters), filters, topN);
    return data;
  });
}

TrendScreenData SQLiteScreenTimeDataService::fetchTrendData(const FilterSnapshot& filters, int topN) {
  const int n = internal::atLeastOne(topN);
  return withReadConnection("fetchTrendData(filters:topN:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
    TrendScreenData data;
    if (filters.granularity != TimeGranularity::day) {
      data.trend = makeTrendPoints(q.dailyTotals(filters), filters);
      data.dailyBreakdown = dailyTopAppBreakdown(q.dailyAppRows(filters), filters, n);
      return data;
    }
    data.hourlyAppData = q.hourlyAppUsage(filters);
    const Date dayStart = m_calendar->startOfDay(filters.startDate);
    data.trend = hourlyTrend(*m_calendar, dayStart, data.hourlyAppData);
    for (const auto& row : data.hourlyAppData) {
      const auto date = m_calendar->dateAtHour(dayStart, row.hour);
      if (!date) continue;
      DailyAppBreakdown record;
      record.date = *date;
      record.appName = row.appName;
      record.totalSeconds = row.totalSeconds;
      data.dailyBreakdown.push_back(std::move(record));
    }
    return data;
  });
}

}  // namespace kelvra
