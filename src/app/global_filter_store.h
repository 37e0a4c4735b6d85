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
#include "ui/kit/toolbar/time_range_filter.h"

namespace kelvra {

// The one filter all dashboards share: the range on screen, its granularity,
// the picked apps, categories and heat-map cells, the advanced time filters
// and the refresh token. Main thread only; never persisted. Services never
// see it, only FilterSnapshot copies.
class GlobalFilterStore : public kit::TimeRangeFilter {
  Q_OBJECT
  Q_PROPERTY(qint64 refreshToken READ refreshToken NOTIFY refreshTokenChanged)
  Q_PROPERTY(QString dateRangeDescription READ dateRangeDescription NOTIFY rangeChanged)
  Q_PROPERTY(bool hasAdvancedTimeFilters READ hasAdvancedTimeFilters NOTIFY advancedTimeFiltersChanged)
  Q_PROPERTY(QStringList selectedApps READ selectedAppsList WRITE setSelectedAppsList NOTIFY selectedAppsChanged)
  Q_PROPERTY(QStringList selectedCategories READ selectedCategoriesList WRITE setSelectedCategoriesList NOTIFY
                 selectedCategoriesChanged)

 public:
  GlobalFilterStore(const Clock& clock, LocalCalendar calendar, QObject* parent = nullptr);

  FilterSnapshot snapshot() const;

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

  TimeGranularity timeGranularity() const { return m_granularity; }
  void setTimeGranularity(TimeGranularity granularity);
  void jumpToCurrentPeriod(TimeGranularity granularity);
  Date start() const { return m_startDate; }
  Date end() const { return m_endDate; }
  void setRange(Date start, Date end);

  qint64 refreshToken() const { return m_refreshToken; }
  Q_INVOKABLE void incrementRefreshToken();
  // After a day change: a following range moves to the new current period.
  Q_INVOKABLE void refreshIfFollowingCurrent();

  QString dateRangeDescription() const;
  QString spanLabel() const;

  const std::set<std::string>& selectedApps() const { return m_selectedApps; }
  void setSelectedApps(std::set<std::string> apps);
  QStringList selectedAppsList() const;
  void setSelectedAppsList(const QStringList& apps);
  const std::set<std::string>& selectedCategories() const { return m_selectedCategories; }
  void setSelectedCategories(std::set<std::string> categories);
  QStringList selectedCategoriesList() const;
  void setSelectedCategoriesList(const QStringList& categories);
  const std::set<HeatmapCellCoordinate>& selectedHeatmapCells() const { return m_selectedHeatmapCells; }
  void setSelectedHeatmapCells(std::set<HeatmapCellCoordinate> cells);

  const std::vector<TimeOfDayRange>& timeOfDayRanges() const { return m_timeOfDayRanges; }
  void setTimeOfDayRanges(std::vector<TimeOfDayRange> ranges);
  const std::set<int>& weekdayFilter() const { return m_weekdayFilter; }
  void setWeekdayFilter(std::set<int> weekdays);
  std::optional<double> minDurationSeconds() const { return m_minDurationSeconds; }
  void setMinDurationSeconds(std::optional<double> seconds);
  std::optional<double> maxDurationSeconds() const { return m_maxDurationSeconds; }
  void setMaxDurationSeconds(std::optional<double> seconds);
  bool hasAdvancedTimeFilters() const;
  Q_INVOKABLE void clearAdvancedTimeFilters();

  // Period arithmetic, exposed for tests.
  static int periodLength(TimeGranularity granularity);
  static int startOffset(TimeGranularity granularity);
  Date currentPeriodStart(TimeGranularity granularity) const;
  Date periodEnd(Date start, int days) const;

 Q_SIGNALS:
  void refreshTokenChanged();
  void selectedAppsChanged();
  void selectedCategoriesChanged();
  void selectedHeatmapCellsChanged();
  void advancedTimeFiltersChanged();

 private:
  void setFollowing(bool following);
  QString formatDate(Date date, const QString& pattern) const;

  const Clock& m_clock;
  LocalCalendar m_calendar;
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
