#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/models.h"
#include "ui/kit/toolbar/time_range_filter.h"

namespace kelvra {

// The window's one filter as screens see it: the range and granularity of the
// time-range toolbar, the refresh token, the picked apps, categories and
// heat-map cells and the advanced time filters. The shell's GlobalFilterStore
// implements it; screens hand services only snapshot() copies. Main thread.
class ScreenFilter : public kelvra::kit::TimeRangeFilter {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The window's filter store is the screen filter.")
  Q_PROPERTY(qint64 refreshToken READ refreshToken NOTIFY refreshTokenChanged)
  Q_PROPERTY(QString dateRangeDescription READ dateRangeDescription NOTIFY rangeChanged)
  Q_PROPERTY(bool hasAdvancedTimeFilters READ hasAdvancedTimeFilters NOTIFY advancedTimeFiltersChanged)
  Q_PROPERTY(QStringList selectedApps READ selectedAppsList WRITE setSelectedAppsList NOTIFY selectedAppsChanged)
  Q_PROPERTY(QStringList selectedCategories READ selectedCategoriesList WRITE setSelectedCategoriesList NOTIFY
                 selectedCategoriesChanged)

 public:
  using kit::TimeRangeFilter::TimeRangeFilter;

  virtual FilterSnapshot snapshot() const = 0;

  virtual TimeGranularity timeGranularity() const = 0;
  virtual Date start() const = 0;
  virtual Date end() const = 0;
  virtual void setRange(Date start, Date end) = 0;
  virtual qint64 refreshToken() const = 0;
  Q_INVOKABLE virtual void incrementRefreshToken() = 0;
  // "Mar 2, 2026 – Mar 8, 2026"-style text of the range; screens key loads on it.
  virtual QString dateRangeDescription() const = 0;

  virtual const std::set<std::string>& selectedApps() const = 0;
  virtual void setSelectedApps(std::set<std::string> apps) = 0;
  virtual QStringList selectedAppsList() const = 0;
  virtual void setSelectedAppsList(const QStringList& apps) = 0;
  virtual const std::set<std::string>& selectedCategories() const = 0;
  virtual void setSelectedCategories(std::set<std::string> categories) = 0;
  virtual QStringList selectedCategoriesList() const = 0;
  virtual void setSelectedCategoriesList(const QStringList& categories) = 0;
  virtual const std::set<HeatmapCellCoordinate>& selectedHeatmapCells() const = 0;
  virtual void setSelectedHeatmapCells(std::set<HeatmapCellCoordinate> cells) = 0;

  virtual const std::vector<TimeOfDayRange>& timeOfDayRanges() const = 0;
  virtual void setTimeOfDayRanges(std::vector<TimeOfDayRange> ranges) = 0;
  virtual const std::set<int>& weekdayFilter() const = 0;
  virtual void setWeekdayFilter(std::set<int> weekdays) = 0;
  virtual std::optional<double> minDurationSeconds() const = 0;
  virtual void setMinDurationSeconds(std::optional<double> seconds) = 0;
  virtual std::optional<double> maxDurationSeconds() const = 0;
  virtual void setMaxDurationSeconds(std::optional<double> seconds) = 0;
  virtual bool hasAdvancedTimeFilters() const = 0;
  Q_INVOKABLE virtual void clearAdvancedTimeFilters() = 0;

 Q_SIGNALS:
  void refreshTokenChanged();
  void selectedAppsChanged();
  void selectedCategoriesChanged();
  void selectedHeatmapCellsChanged();
  void advancedTimeFiltersChanged();
};

}  // namespace kelvra
