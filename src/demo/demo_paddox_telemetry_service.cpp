#include "demo/demo_paddox_telemetry_service.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

namespace kelvra {
namespace {

constexpr const char* kRepositories[] = {"atlas-api", "harbor-ui", "lumen-docs", "quarry-tools"};

// One focus interval of a day's pattern: repository, start (hour, minute)
// and length in minutes.
struct PatternEntry {
  int repo;
  int hour;
  int minute;
  int minutes;
};

// Five day patterns, taken in turn over the last 14 days.
const std::vector<std::vector<PatternEntry>>& dayPatterns() {
  static const std::vector<std::vector<PatternEntry>> patterns = {
      {{0, 9, 5, 52}, {1, 10, 20, 35}, {0, 13, 40, 70}, {2, 16, 10, 25}},
      {{1, 8, 45, 40}, {1, 11, 0, 55}, {3, 14, 30, 30}},
      {{0, 9, 30, 95}, {2, 12, 15, 20}, {1, 15, 0, 45}, {0, 17, 30, 30}},
      {{3, 10, 0, 25}, {0, 11, 10, 60}, {1, 14, 0, 80}},
      {{2, 9, 0, 30}, {0, 10, 0, 45}, {3, 13, 15, 35}, {1, 16, 45, 20}},
  };
  return patterns;
}

constexpr double kEventsFileSize = 48213;

}  // namespace

DemoPaddoxTelemetryService::DemoPaddoxTelemetryService(Date now, LocalCalendar calendar, std::string home)
    : m_now(now), m_calendar(std::move(calendar)), m_home(std::move(home)) {
  const Date today = m_calendar.startOfDay(m_now);
  for (int daysAgo = 13; daysAgo >= 0; --daysAgo) {
    const auto day = m_calendar.addDays(today, -daysAgo);
    if (!day) continue;
    for (const auto& entry : dayPatterns()[daysAgo % dayPatterns().size()]) {
      const Date start = *day + std::chrono::hours(entry.hour) + std::chrono::minutes(entry.minute);
      const Date end = start + std::chrono::minutes(entry.minutes);
      if (end > m_now) continue;  // not over yet
      m_intervals.push_back({m_home + "/Projects/" + kRepositories[entry.repo], start, end});
    }
  }
}

std::filesystem::path DemoPaddoxTelemetryService::eventsFilePath() const {
  return std::filesystem::path(m_home) / ".local/share/kelvra/paddox-telemetry/events.ndjson";
}

PaddoxTelemetryStatus DemoPaddoxTelemetryService::status(bool isEnabled) {
  PaddoxTelemetryStatus status;
  status.isEnabled = isEnabled;
  status.eventFileExists = true;
  status.eventFilePath = eventsFilePath().string();
  status.eventFileSize = static_cast<std::int64_t>(kEventsFileSize);
  status.totalImportedEvents = static_cast<std::int64_t>(m_intervals.size());
  status.lastImportDate = secondsFromTimePoint(m_now) - 12;
  std::map<std::string, PaddoxRepoFocusSummary> repos;
  for (const auto& interval : m_intervals) {
    auto& repo = repos[interval.repoRoot];
    repo.repoRoot = interval.repoRoot;
    repo.totalSeconds += std::chrono::duration<double>(interval.end - interval.start).count();
    ++repo.intervalCount;
  }
  for (auto& [root, repo] : repos) status.recentRepoFocus.push_back(repo);
  std::sort(status.recentRepoFocus.begin(), status.recentRepoFocus.end(),
            [](const auto& a, const auto& b) { return a.totalSeconds > b.totalSeconds; });
  if (status.recentRepoFocus.size() > 5) status.recentRepoFocus.resize(5);
  return status;
}

PaddoxTelemetryImportResult DemoPaddoxTelemetryService::importNewEvents() {
  PaddoxTelemetryImportResult result;
  result.linesRead = 1;
  return result;
}

PaddoxTelemetryDashboardData DemoPaddoxTelemetryService::dashboardData(const FilterSnapshot& filters) {
  // The store's rules: an interval counts when it overlaps the range, with
  // the part inside it, on the local day that part starts.
  const Date rangeStart = filters.startDate;
  const Date rangeEnd = filters.endDate > rangeStart ? filters.endDate : rangeStart + std::chrono::milliseconds(1);
  PaddoxTelemetryDashboardData data;
  std::map<std::string, PaddoxRepoFocusSummary> repos;
  std::map<std::string, double> days;
  for (const auto& interval : m_intervals) {
    if (interval.end >= rangeStart && interval.end < rangeEnd) ++data.totalEvents;
    if (!(interval.end > rangeStart && interval.start < rangeEnd)) continue;
    const Date from = std::max(interval.start, rangeStart);
    const Date to = std::min(interval.end, rangeEnd);
    const double seconds = std::max(0.0, std::chrono::duration<double>(to - from).count());
    data.totalFocusSeconds += seconds;
    ++data.focusIntervalCount;
    auto& repo = repos[interval.repoRoot];
    repo.repoRoot = interval.repoRoot;
    repo.totalSeconds += seconds;
    ++repo.intervalCount;
    days[m_calendar.formatDayKey(from)] += seconds;
  }
  data.repoCount = static_cast<std::int64_t>(repos.size());
  for (auto& [root, repo] : repos) data.repoFocus.push_back(repo);
  std::sort(data.repoFocus.begin(), data.repoFocus.end(), [](const auto& a, const auto& b) {
    return a.totalSeconds != b.totalSeconds ? a.totalSeconds > b.totalSeconds : a.repoRoot < b.repoRoot;
  });
  if (data.repoFocus.size() > 8) data.repoFocus.resize(8);
  // The latest 14 days, oldest first.
  for (auto it = days.rbegin(); it != days.rend() && data.dailyFocus.size() < 14; ++it) {
    data.dailyFocus.push_back({it->first, it->second});
  }
  std::reverse(data.dailyFocus.begin(), data.dailyFocus.end());
  return data;
}

}  // namespace kelvra
