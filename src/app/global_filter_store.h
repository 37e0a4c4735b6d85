#pragma once

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "store/local_calendar.h"
#include "store/models.h"
#include "ui/kit/controls/date_time_locale.h"
#include "ui/screen/screen_filter.h"

namespace kelvra {

// The one filter all dashboards share: the range on screen, its granularity,
// the picked apps, categories and heat-map cells, the advanced time filters
// and the refresh token. Main thread only; never persisted. Services never
// see it, only FilterSnapshot copies.
class GlobalFilterStore : public ScreenFilter {
  Q_OBJECT

 public:
  GlobalFilterStore(const Clock& clock, LocalCalendar calendar, QObject* parent = nullptr);

  FilterSnapshot snapshot() const override;

  // TimeRangeFilter
  QString granularity() const override;
  void setGranularity(const QString& granularity) override;
  QDateTime startDate() const override;
  QDateTime endDate() const override;
  bool isFollowingCurrent() const override { return m_isFollowingCurrent; }
  bool isAtCurrentPeriod() const override;
  QString rangeLabel() const override;
  void goToPreviousPeriod() override;
  void goToNextPeriod() override;
  void jumpToCurrentPeriod(const QString& granularity) override;

  TimeGranularity timeGranularity() const override { return m_granularity; }
  void setTimeGranularity(TimeGranularity granularity);
  void jumpToCurrentPeriod(TimeGranularity granularity);
  Date start() const override { return m_startDate; }
  Date end() const override { return m_endDate; }
  void setRange(Date start, Date end) override;

  qint64 refreshToken() const override { return m_refreshToken; }
  // Asks the visible screens to reload: the live caches first drop what
  // they copied before (DataRefreshGeneration), and a range that follows the
  // current period moves its end to now (and its start to a new day's).
  void incrementRefreshToken() override;
  // After a day change: a following range moves to the new current period.
  Q_INVOKABLE void refreshIfFollowingCurrent();

  QString dateRangeDescription() const override;
  QString spanLabel() const;

  const std::set<std::string>& selectedApps() const override { return m_selectedApps; }
  void setSelectedApps(std::set<std::string> apps) override;
  QStringList selectedAppsList() const override;
  void setSelectedAppsList(const QStringList& apps) override;
  const std::set<std::string>& selectedCategories() const override { return m_selectedCategories; }
  void setSelectedCategories(std::set<std::string> categories) override;
  QStringList selectedCategoriesList() const override;
  void setSelectedCategoriesList(const QStringList& categories) override;
  const std::set<HeatmapCellCoordinate>& selectedHeatmapCells() const override { return m_selectedHeatmapCells; }
  void setSelectedHeatmapCells(std::set<HeatmapCellCoordinate> cells) override;

  const std::vector<TimeOfDayRange>& timeOfDayRanges() const override { return m_timeOfDayRanges; }
  void setTimeOfDayRanges(std::vector<TimeOfDayRange> ranges) override;
  const std::set<int>& weekdayFilter() const override { return m_weekdayFilter; }
  void setWeekdayFilter(std::set<int> weekdays) override;
  std::optional<double> minDurationSeconds() const override { return m_minDurationSeconds; }
  void setMinDurationSeconds(std::optional<double> seconds) override;
  std::optional<double> maxDurationSeconds() const override { return m_maxDurationSeconds; }
  void setMaxDurationSeconds(std::optional<double> seconds) override;
  bool hasAdvancedTimeFilters() const override;
  void clearAdvancedTimeFilters() override;

  // Period arithmetic, exposed for tests.
  static int periodLength(TimeGranularity granularity);
  static int startOffset(TimeGranularity granularity);
  Date currentPeriodStart(TimeGranularity granularity) const;
  Date periodEnd(Date start, int days) const;

  // The locale of dateRangeDescription(); the process's own unless set.
  void setDateLocale(kit::DateTimeLocale locale) { m_dateLocale = std::move(locale); }

 private:
  void setFollowing(bool following);
  QString formatDate(Date date, const QString& pattern) const;

  const Clock& m_clock;
  LocalCalendar m_calendar;
  kit::DateTimeLocale m_dateLocale;
  Date m_startDate;
  Date m_endDate;
  TimeGranularity m_granularity = TimeGranularity::day;
  std::set<std::string> m_selectedApps;
  std::set<std::string> m_selectedCategories;
  std::set<HeatmapCellCoordinate> m_selectedHeatmapCells;
  qint64 m_refreshToken = 0;
  bool m_isFollowingCurrent = true;
  std::vector<TimeOfDayRange> m_timeOfDayRanges;
  std::set<int> m_weekdayFilter;
  std::optional<double> m_minDurationSeconds;
  std::optional<double> m_maxDurationSeconds;
};

}  // namespace kelvra
