// Rankings, totals, period summaries and comparisons of the demo service.

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "demo/demo_screen_time_data_service.h"
#include "demo/internal/calendar_math.h"

namespace kelvra {

using demo_internal::plainWindow;

namespace {

constexpr double kFocusBlockSeconds = 1500;
constexpr std::size_t kPeriodDeltaApps = 8;
const char* const kNoTopApp = "None";
const char* const kNoWeekdayTopApp = "\u2014";

double totalSeconds(const std::vector<DemoUsageSession>& sessions) {
  double total = 0;
  for (const auto& session : sessions) total += session.durationSeconds;
  return total;
}

int distinctApps(const std::vector<DemoUsageSession>& sessions) {
  std::set<std::string> names;
  for (const auto& session : sessions) names.insert(session.appName);
  return static_cast<int>(names.size());
}

std::map<std::string, double> totalsByApp(const std::vector<DemoUsageSession>& sessions) {
  std::map<std::string, double> totals;
  for (const auto& session : sessions) totals[session.appName] += session.durationSeconds;
  return totals;
}

std::size_t clampLimit(int limit) {
  return limit < 0 ? 0 : static_cast<std::size_t>(limit);
}

// The symbols of the three demo insights, in their order.
constexpr std::array<const char*, 3> kDemoInsightSymbols{"sparkles", "arrow.left.arrow.right",
                                                         "chart.line.uptrend.xyaxis"};

}  // namespace

// Groups come out in name order; the stable sort keeps that order among equal
// totals, so ties rank alphabetically.
std::vector<AppUsageSummary> DemoScreenTimeDataService::topApps(
    const std::vector<DemoUsageSession>& sessions, int limit) const {
  std::map<std::string, AppUsageSummary> groups;
  for (const auto& session : sessions) {
    auto& summary = groups[session.appName];
    summary.appName = session.appName;
    summary.totalSeconds += session.durationSeconds;
    ++summary.sessionCount;
  }
  std::vector<AppUsageSummary> result;
  for (auto& [name, summary] : groups) result.push_back(std::move(summary));
  std::stable_sort(result.begin(), result.end(),
                   [](const AppUsageSummary& a, const AppUsageSummary& b) {
                     return a.totalSeconds > b.totalSeconds;
                   });
  if (result.size() > clampLimit(limit)) result.resize(clampLimit(limit));
  return result;
}

std::vector<CategoryUsageSummary> DemoScreenTimeDataService::topCategories(
    const std::vector<DemoUsageSession>& sessions, int limit) const {
  std::map<std::string, double> groups;
  for (const auto& session : sessions)
    groups[categoryForApp(session.appName)] += session.durationSeconds;
  std::vector<CategoryUsageSummary> result;
  for (const auto& [category, total] : groups) result.push_back({category, total});
  std::stable_sort(result.begin(), result.end(),
                   [](const CategoryUsageSummary& a, const CategoryUsageSummary& b) {
                     return a.totalSeconds > b.totalSeconds;
                   });
  if (result.size() > clampLimit(limit)) result.resize(clampLimit(limit));
  return result;
}

std::optional<LongestSession> DemoScreenTimeDataService::longestSession(
    const std::vector<DemoUsageSession>& sessions) const {
  const DemoUsageSession* longest = nullptr;
  for (const auto& session : sessions) {
    if (!longest || session.durationSeconds > longest->durationSeconds) longest = &session;
  }
  if (!longest) return std::nullopt;
  return LongestSession{longest->appName, longest->durationSeconds, longest->startTime};
}

DashboardSummary DemoScreenTimeDataService::dashboardSummary(const FilterSnapshot& filters) const {
  const auto sessions = filteredSessions(filters);
  DashboardSummary summary;
  summary.totalSeconds = totalSeconds(sessions);
  // Days the range covers, its first and last day included, as the live
  // service counts them: a week from Monday to Sunday divides by 7.
  const auto difference =
      demo_internal::dayDifference(m_calendar, filters.startDate, filters.endDate);
  const int days = difference ? *difference + 1 : 1;
  summary.averageDailySeconds = summary.totalSeconds / static_cast<double>(std::max(days, 1));
  summary.focusBlocks =
      static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [](const auto& session) {
        return session.durationSeconds >= kFocusBlockSeconds;
      }));
  return summary;
}

DemoScreenTimeDataService::PeakHour DemoScreenTimeDataService::peakHour(
    const std::vector<DemoUsageSession>& sessions) const {
  double byHour[24] = {};
  for (const auto& session : sessions)
    byHour[m_calendar.hour(session.startTime)] += session.durationSeconds;
  PeakHour peak;
  for (int hour = 0; hour < 24; ++hour) {
    if (byHour[hour] > peak.seconds) peak = {hour, byHour[hour]};
  }
  return peak;
}

PeriodSummary DemoScreenTimeDataService::periodSummary(const FilterSnapshot& filters) const {
  const auto sessions = filteredSessions(filters);
  const auto previous = previousPeriod(filters);
  PeriodSummary summary;
  summary.granularity = filters.granularity;
  summary.totalSeconds = totalSeconds(sessions);
  summary.previousTotalSeconds =
      previous ? totalSeconds(filteredSessions(*previous, RangeEnd::exclusive)) : 0.0;
  const auto peak = peakHour(sessions);
  summary.peakHour = peak.hour;
  summary.peakHourSeconds = peak.seconds;
  summary.appsUsedCount = distinctApps(sessions);
  const auto top = topApps(sessions, 1);
  summary.topAppName = top.empty() ? kNoTopApp : top.front().appName;
  summary.topAppSeconds = top.empty() ? 0.0 : top.front().totalSeconds;
  return summary;
}

TodaySummary DemoScreenTimeDataService::todaySummary() const {
  const Date now = m_clock->now();
  const Date today = m_calendar.startOfDay(now);
  const Date yesterday = m_calendar.addDays(today, -1).value_or(today);
  const auto todaySessions = filteredSessions(plainWindow(today, now, TimeGranularity::day));
  // Yesterday ends where today begins: a session at midnight is today's.
  const auto yesterdaySessions =
      filteredSessions(plainWindow(yesterday, today, TimeGranularity::day), RangeEnd::exclusive);
  TodaySummary summary;
  summary.todayTotalSeconds = totalSeconds(todaySessions);
  summary.yesterdayTotalSeconds = totalSeconds(yesterdaySessions);
  const auto peak = peakHour(todaySessions);
  summary.peakHour = peak.hour;
  summary.peakHourSeconds = peak.seconds;
  summary.appsUsedCount = distinctApps(todaySessions);
  const auto top = topApps(todaySessions, 1);
  summary.topAppName = top.empty() ? kNoTopApp : top.front().appName;
  summary.topAppSeconds = top.empty() ? 0.0 : top.front().totalSeconds;
  return summary;
}

PeriodDelta DemoScreenTimeDataService::periodComparison(
    const std::vector<DemoUsageSession>& current,
    const std::vector<DemoUsageSession>& previous) const {
  const auto currentByApp = totalsByApp(current);
  const auto previousByApp = totalsByApp(previous);
  std::set<std::string> names;
  for (const auto& [name, total] : currentByApp) names.insert(name);
  for (const auto& [name, total] : previousByApp) names.insert(name);

  PeriodDelta delta;
  for (const auto& name : names) {
    const auto c = currentByApp.find(name);
    const auto p = previousByApp.find(name);
    delta.appDeltas.push_back({name, c == currentByApp.end() ? 0.0 : c->second,
                               p == previousByApp.end() ? 0.0 : p->second});
  }
  std::stable_sort(delta.appDeltas.begin(), delta.appDeltas.end(),
                   [](const AppDelta& a, const AppDelta& b) {
                     return std::fabs(a.currentSeconds - a.previousSeconds) >
                            std::fabs(b.currentSeconds - b.previousSeconds);
                   });
  if (delta.appDeltas.size() > kPeriodDeltaApps) delta.appDeltas.resize(kPeriodDeltaApps);

  delta.currentTotalSeconds = totalSeconds(current);
  delta.previousTotalSeconds = totalSeconds(previous);
  if (delta.previousTotalSeconds > 0) {
    delta.percentChange = (delta.currentTotalSeconds - delta.previousTotalSeconds) /
                          delta.previousTotalSeconds * 100.0;
  } else {
    delta.percentChange = delta.currentTotalSeconds > 0 ? 100.0 : 0.0;
  }
  delta.currentAppsUsed = distinctApps(current);
  delta.previousAppsUsed = distinctApps(previous);
  return delta;
}

std::optional<PeriodDelta> DemoScreenTimeDataService::previousPeriodDelta(
    const FilterSnapshot& filters) const {
  const auto previous = previousPeriod(filters);
  if (!previous) return std::nullopt;
  return periodComparison(filteredSessions(filters),
                          filteredSessions(*previous, RangeEnd::exclusive));
}

std::vector<WeekdayAverage> DemoScreenTimeDataService::weekdayAverages(
    const std::vector<DemoUsageSession>& sessions) const {
  std::vector<DemoUsageSession> byWeekday[7];
  for (const auto& session : sessions)
    byWeekday[m_calendar.weekday(session.startTime)].push_back(session);
  std::vector<WeekdayAverage> averages;
  for (int weekday = 0; weekday < 7; ++weekday) {
    const auto& group = byWeekday[weekday];
    std::set<Date> days;
    for (const auto& session : group) days.insert(m_calendar.startOfDay(session.startTime));
    // Averaged over the days that had any use, not over every such weekday.
    const double divisor = days.empty() ? 1.0 : static_cast<double>(days.size());
    const auto top = topApps(group, 1);
    averages.push_back({weekday, totalSeconds(group) / divisor,
                        top.empty() ? kNoWeekdayTopApp : top.front().appName});
  }
  return averages;
}

std::vector<std::string> DemoScreenTimeDataService::insightSymbolNames() {
  return {kDemoInsightSymbols.begin(), kDemoInsightSymbols.end()};
}

std::vector<Insight> DemoScreenTimeDataService::demoInsights(const FilterSnapshot& filters) const {
  const auto summary = periodSummary(filters);
  std::vector<Insight> insights(3);
  insights[0].icon = kDemoInsightSymbols[0];
  insights[0].text = "Demo data suggests your deepest work happens around " +
                     std::to_string(summary.peakHour) + ":00, mostly in ";
  insights[0].appendApp(summary.topAppName, m_displayName(summary.topAppName));
  insights[0].text += ".";
  insights[0].sentiment = InsightSentiment::positive;
  insights[1].icon = kDemoInsightSymbols[1];
  insights[1].text =
      "Context switching clusters after lunch; try blocking communication apps for one focus "
      "block.";
  insights[1].sentiment = InsightSentiment::neutral;
  insights[2].icon = kDemoInsightSymbols[2];
  insights[2].text = "Development time is up compared with the previous period.";
  insights[2].sentiment = InsightSentiment::positive;
  return insights;
}

}  // namespace kelvra
