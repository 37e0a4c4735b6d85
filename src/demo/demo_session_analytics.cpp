// Heat maps, session lists, details and switching analytics of the demo service.

#include <algorithm>
#include <set>
#include <tuple>

#include "demo/demo_screen_time_data_service.h"
#include "demo/internal/calendar_math.h"

namespace kelvra {

namespace {

constexpr int kAppFilterOptions = 100;

struct BucketRange {
  const char* label;
  double from;
  double below;
};

// The labels use an en dash.
constexpr BucketRange kBuckets[] = {
    {"< 15m", -1e300, 900},
    {"15\u201330m", 900, 1800},
    {"30\u201360m", 1800, 3600},
    {"1h+", 3600, 1e300},
};

std::vector<DemoUsageSession> byStartAscending(std::vector<DemoUsageSession> sessions) {
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const DemoUsageSession& a, const DemoUsageSession& b) {
                     return a.startTime < b.startTime;
                   });
  return sessions;
}

}  // namespace

std::vector<HeatmapCell> DemoScreenTimeDataService::heatmapCells(
    const std::vector<DemoUsageSession>& sessions) const {
  std::map<std::pair<int, int>, double> totals;
  for (const auto& session : sessions) {
    totals[{m_calendar.weekday(session.startTime), m_calendar.hour(session.startTime)}] +=
        session.durationSeconds;
  }
  std::vector<HeatmapCell> cells;
  for (const auto& [key, total] : totals)
    cells.push_back({key.first, key.second, total});  // Sunday first
  return cells;
}

std::vector<HeatmapCellAppUsage> DemoScreenTimeDataService::heatmapCellAppUsage(
    const std::vector<DemoUsageSession>& sessions) const {
  std::map<std::tuple<int, int, std::string>, double> totals;
  for (const auto& session : sessions) {
    totals[{m_calendar.weekday(session.startTime), m_calendar.hour(session.startTime),
            session.appName}] += session.durationSeconds;
  }
  std::vector<HeatmapCellAppUsage> usage;
  for (const auto& [key, total] : totals)
    usage.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), total});
  return usage;
}

std::vector<SessionBucket> DemoScreenTimeDataService::sessionBuckets(
    const std::vector<DemoUsageSession>& sessions) const {
  std::vector<SessionBucket> buckets;
  for (const auto& range : kBuckets) {
    SessionBucket bucket;
    bucket.label = range.label;
    bucket.sessionCount =
        static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [&](const auto& session) {
          return session.durationSeconds >= range.from && session.durationSeconds < range.below;
        }));
    buckets.push_back(std::move(bucket));
  }
  return buckets;
}

std::vector<RawSession> DemoScreenTimeDataService::rawSessions(
    const std::vector<DemoUsageSession>& sessions, std::size_t limit) const {
  std::vector<const DemoUsageSession*> order;
  for (const auto& session : sessions) order.push_back(&session);
  std::stable_sort(order.begin(), order.end(),
                   [](const DemoUsageSession* a, const DemoUsageSession* b) {
                     return a->startTime > b->startTime;
                   });
  if (order.size() > limit) order.resize(limit);
  std::vector<RawSession> result;
  result.reserve(order.size());
  for (const auto* session : order) {
    RawSession raw;
    raw.appName = session->appName;
    raw.startTime = session->startTime;
    raw.endTime = demo_internal::addSeconds(session->startTime, session->durationSeconds);
    raw.durationSeconds = session->durationSeconds;
    result.push_back(std::move(raw));
  }
  return result;
}

DetailsScreenData DemoScreenTimeDataService::detailsData(
    const FilterSnapshot& filters, const std::optional<std::string>& selectedApp,
    int sessionLimit) const {
  const auto all = filteredSessions(filters);
  std::vector<DemoUsageSession> selected;
  if (selectedApp && !selectedApp->empty()) {
    std::copy_if(all.begin(), all.end(), std::back_inserter(selected),
                 [&](const DemoUsageSession& session) { return session.appName == *selectedApp; });
  } else {
    selected = all;
  }
  DetailsScreenData data;
  data.sessions =
      rawSessions(selected, sessionLimit < 0 ? 0 : static_cast<std::size_t>(sessionLimit));
  data.totalSessionCount = static_cast<int>(selected.size());
  std::set<std::string> apps;
  for (const auto& session : selected) {
    data.totalSeconds += session.durationSeconds;
    apps.insert(session.appName);
  }
  data.uniqueAppCount = static_cast<int>(apps.size());
  // The choices come from every filtered app, so they do not shrink to the selection.
  data.appFilterOptions = topApps(all, kAppFilterOptions);
  return data;
}

std::vector<ContextSwitchPoint> DemoScreenTimeDataService::contextSwitches(
    const std::vector<DemoUsageSession>& sessions) const {
  const auto ordered = byStartAscending(sessions);
  std::map<std::pair<Date, int>, int> counts;
  // Neighbours count however far apart they are; the switch belongs to the
  // hour in which the later session starts.
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    if (ordered[i - 1].appName == ordered[i].appName) continue;
    ++counts[{m_calendar.startOfDay(ordered[i].startTime), m_calendar.hour(ordered[i].startTime)}];
  }
  std::vector<ContextSwitchPoint> points;
  for (const auto& [key, count] : counts) points.push_back({key.first, key.second, count});
  return points;
}

std::vector<AppTransition> DemoScreenTimeDataService::appTransitions(
    const std::vector<DemoUsageSession>& sessions, int limit) const {
  const auto ordered = byStartAscending(sessions);
  std::vector<AppTransition> transitions;  // in order of first occurrence
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    const auto& from = ordered[i - 1].appName;
    const auto& to = ordered[i].appName;
    if (from == to) continue;
    const auto [it, inserted] = index.try_emplace(from + "|" + to, transitions.size());
    if (inserted) transitions.push_back({from, to, 0});
    ++transitions[it->second].count;
  }
  std::stable_sort(
      transitions.begin(), transitions.end(),
      [](const AppTransition& a, const AppTransition& b) { return a.count > b.count; });
  const std::size_t keep = limit < 0 ? 0 : static_cast<std::size_t>(limit);
  if (transitions.size() > keep) transitions.resize(keep);
  return transitions;
}

}  // namespace kelvra
