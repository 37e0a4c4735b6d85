#include <algorithm>
#include <cstdlib>

#include "demo/demo_screen_time_data_service.h"
#include "demo/internal/calendar_math.h"

namespace kelvra {

using demo_internal::addSeconds;
using demo_internal::secondsBetween;
using demo_internal::wallClock;

namespace {

constexpr int kHistoryDays = 90;
constexpr double kWeekendFactor = 0.45;
constexpr double kHistoryThresholdSeconds = 420;
constexpr double kRecentLeadSeconds = 300;
constexpr double kRecentFallbackStepSeconds = 240;
constexpr double kRecentClipMarginSeconds = 60;
constexpr double kRecentThresholdSeconds = 300;
constexpr double kRecentGapSeconds[] = {240, 420, 600};

}  // namespace

std::vector<DemoUsageSession> DemoScreenTimeDataService::generateSessions(
    Date now, const LocalCalendar& calendar) {
  std::vector<DemoUsageSession> sessions;
  sessions.reserve(kHistoryDays * demoAppTemplates().size() + demoRecentSessions().size());
  const Date today = calendar.startOfDay(now);

  for (int d = -(kHistoryDays - 1); d <= 0; ++d) {
    const auto day = calendar.addDays(today, d);
    if (!day) continue;
    const auto fields = wallClock(calendar, *day);
    const int weekday = calendar.weekday(*day);
    const double factor = (weekday == 0 || weekday == 6) ? kWeekendFactor : 1.0;
    const int distance = std::abs(d);
    const auto& templates = demoAppTemplates();
    for (int i = 0; i < static_cast<int>(templates.size()); ++i) {
      const auto& row = templates[static_cast<std::size_t>(i)];
      const auto start = calendar.dateFromComponents(fields.year, fields.month, fields.day,
                                                     row.startHour, (11 * i + distance) % 50, 0);
      if (!start) continue;
      const int r = ((i + 3) * distance) % 9;
      const double duration = row.baseMinutes * 60.0 * factor * (0.75 + r / 10.0);
      if (duration > kHistoryThresholdSeconds) sessions.push_back({row.appName, *start, duration});
    }
  }

  // Today's latest sessions, laid backwards from just before now. They are
  // not checked against the templates above and may overlap them.
  Date cursor = addSeconds(now, -kRecentLeadSeconds);
  const auto& recent = demoRecentSessions();
  for (std::size_t k = 0; k < recent.size(); ++k) {
    double duration = recent[k].minutes * 60.0;
    Date start = addSeconds(cursor, -duration);
    if (start < today) {
      start = addSeconds(today, static_cast<double>(k + 1) * kRecentFallbackStepSeconds);
      duration = std::min(duration,
                          std::max(0.0, secondsBetween(start, cursor) - kRecentClipMarginSeconds));
    }
    if (duration >= kRecentThresholdSeconds && start >= today && start <= now) {
      sessions.push_back({recent[k].appName, start, duration});
    }
    cursor = addSeconds(start, -kRecentGapSeconds[k % 3]);
    if (cursor <= today) break;
  }

  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const DemoUsageSession& a, const DemoUsageSession& b) {
                     return a.startTime < b.startTime;
                   });
  return sessions;
}

}  // namespace kelvra
