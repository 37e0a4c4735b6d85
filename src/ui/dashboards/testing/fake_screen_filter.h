#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <chrono>

#include "ui/screen/screen_filter.h"

namespace kelvra::testing {

// The window's filter in memory: a range of whole days, its granularity and
// the refresh token, with the signals the shell's store sends.
class FakeScreenFilter : public ScreenFilter {
 public:
  FakeScreenFilter() {
    setRange(dateFromSeconds(1'773'014'400), dateFromSeconds(1'773'100'799));
  }  // 2026-03-09 UTC

  FilterSnapshot snapshot() const override {
    FilterSnapshot snapshot;
    snapshot.startDate = m_start;
    snapshot.endDate = m_end;
    snapshot.granularity = m_granularity;
    snapshot.selectedApps = m_apps;
    snapshot.selectedCategories = m_categories;
    snapshot.selectedHeatmapCells = m_cells;
    snapshot.timeOfDayRanges = m_ranges;
    snapshot.weekdayFilter = m_weekdays;
    snapshot.minDurationSeconds = m_min;
    snapshot.maxDurationSeconds = m_max;
    return snapshot;
  }

  // Moves the range by whole days.
  void shiftDays(int days) {
    const auto shift = std::chrono::seconds(86'400LL * days);
    setRange(m_start + shift, m_end + shift);
  }

  QString granularity() const override { return QString::fromStdString(rawValue(m_granularity)); }
  void setGranularity(const QString& granularity) override {
    if (auto parsed = timeGranularityFromRaw(granularity.toStdString());
        parsed && *parsed != m_granularity) {
      m_granularity = *parsed;
      Q_EMIT granularityChanged();
    }
  }
  QDateTime startDate() const override { return toDateTime(m_start); }
  QDateTime endDate() const override { return toDateTime(m_end); }
  bool isFollowingCurrent() const override { return false; }
  bool isAtCurrentPeriod() const override { return false; }
  QString rangeLabel() const override { return QStringLiteral("Today"); }
  void goToPreviousPeriod() override { shiftDays(-1); }
  void goToNextPeriod() override { shiftDays(1); }
  void jumpToCurrentPeriod(const QString& granularity) override { setGranularity(granularity); }

  TimeGranularity timeGranularity() const override { return m_granularity; }
  Date start() const override { return m_start; }
  Date end() const override { return m_end; }
  void setRange(Date start, Date end) override {
    if (start == m_start && end == m_end) return;
    m_start = start;
    m_end = end;
    Q_EMIT rangeChanged();
  }
  qint64 refreshToken() const override { return m_token; }
  void incrementRefreshToken() override {
    ++m_token;
    Q_EMIT refreshTokenChanged();
  }
  QString dateRangeDescription() const override {
    const QString medium = QStringLiteral("MMM d, yyyy");
    return QLocale::c().toString(toDateTime(m_start), medium) + QStringLiteral(" \u2013 ") +
           QLocale::c().toString(toDateTime(m_end), medium);
  }

  const std::set<std::string>& selectedApps() const override { return m_apps; }
  void setSelectedApps(std::set<std::string> apps) override {
    m_apps = std::move(apps);
    Q_EMIT selectedAppsChanged();
  }
  QStringList selectedAppsList() const override { return {}; }
  void setSelectedAppsList(const QStringList&) override {}
  const std::set<std::string>& selectedCategories() const override { return m_categories; }
  void setSelectedCategories(std::set<std::string> categories) override {
    m_categories = std::move(categories);
  }
  QStringList selectedCategoriesList() const override { return {}; }
  void setSelectedCategoriesList(const QStringList&) override {}
  const std::set<HeatmapCellCoordinate>& selectedHeatmapCells() const override { return m_cells; }
  void setSelectedHeatmapCells(std::set<HeatmapCellCoordinate> cells) override {
    m_cells = std::move(cells);
  }
  const std::vector<TimeOfDayRange>& timeOfDayRanges() const override { return m_ranges; }
  void setTimeOfDayRanges(std::vector<TimeOfDayRange> ranges) override {
    m_ranges = std::move(ranges);
  }
  const std::set<int>& weekdayFilter() const override { return m_weekdays; }
  void setWeekdayFilter(std::set<int> weekdays) override { m_weekdays = std::move(weekdays); }
  std::optional<double> minDurationSeconds() const override { return m_min; }
  void setMinDurationSeconds(std::optional<double> seconds) override { m_min = seconds; }
  std::optional<double> maxDurationSeconds() const override { return m_max; }
  void setMaxDurationSeconds(std::optional<double> seconds) override { m_max = seconds; }
  bool hasAdvancedTimeFilters() const override { return false; }
  void clearAdvancedTimeFilters() override {}

 private:
  static QDateTime toDateTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count(),
        QTimeZone::utc());
  }

  Date m_start{};
  Date m_end{};
  TimeGranularity m_granularity = TimeGranularity::day;
  qint64 m_token = 0;
  std::set<std::string> m_apps;
  std::set<std::string> m_categories;
  std::set<HeatmapCellCoordinate> m_cells;
  std::vector<TimeOfDayRange> m_ranges;
  std::set<int> m_weekdays;
  std::optional<double> m_min;
  std::optional<double> m_max;
};

}  // namespace kelvra::testing
