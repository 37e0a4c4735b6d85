#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/data_refresh_generation.h"
#include "ui/screen/screen_filter.h"

namespace kelvra {

// A window filter for screen tests: a range set by the test (2026-03-02 UTC
// unless given) that the period arrows move by a day, a refresh token it
// bumps, and selections kept as given. Nothing moves by itself; date-times
// are UTC so texts do not depend on the machine's zone.
class FakeScreenFilter final : public ScreenFilter {
 public:
  explicit FakeScreenFilter(Date start = Date(std::chrono::seconds(1772409600)),
                            Date end = Date(std::chrono::seconds(1772409600 + 86399)),
                            QObject* parent = nullptr)
      : ScreenFilter(parent), m_start(start), m_end(end) {}

  // Moves the range by whole days.
  void shiftDays(int days) {
    const auto shift = std::chrono::seconds(86'400LL * days);
    setRange(m_start + shift, m_end + shift);
  }
  // The toolbar's label, "Today" unless set: the shell words it from the
  // range and "now", which a fake leaves to the test.
  void setRangeLabel(QString label) { m_rangeLabel = std::move(label); }
  // Whether the range counts as the current period, following "now".
  void setAtCurrentPeriod(bool atCurrent) { m_atCurrent = atCurrent; }

  FilterSnapshot snapshot() const override {
    FilterSnapshot snapshot;
    snapshot.startDate = m_start;
    snapshot.endDate = m_end;
    snapshot.granularity = m_granularity;
    snapshot.selectedApps = m_apps;
    snapshot.selectedCategories = m_categories;
    snapshot.selectedHeatmapCells = m_cells;
    snapshot.timeOfDayRanges = m_timeOfDayRanges;
    snapshot.weekdayFilter = m_weekdays;
    snapshot.minDurationSeconds = m_minDuration;
    snapshot.maxDurationSeconds = m_maxDuration;
    return snapshot;
  }

  QString granularity() const override { return QString::fromStdString(rawValue(m_granularity)); }
  void setGranularity(const QString& granularity) override {
    const auto parsed = timeGranularityFromRaw(granularity.toStdString());
    if (!parsed || *parsed == m_granularity) return;
    m_granularity = *parsed;
    Q_EMIT granularityChanged();
  }
  QDateTime startDate() const override { return toQDateTime(m_start); }
  QDateTime endDate() const override { return toQDateTime(m_end); }
  bool isFollowingCurrent() const override { return m_atCurrent; }
  bool isAtCurrentPeriod() const override { return m_atCurrent; }
  QString rangeLabel() const override { return m_rangeLabel; }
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
  qint64 refreshToken() const override { return m_refreshToken; }
  // As the shell's store: the live caches learn of the refresh first.
  void incrementRefreshToken() override {
    DataRefreshGeneration::advance();
    ++m_refreshToken;
    Q_EMIT refreshTokenChanged();
  }
  // The shell's wording ("Mar 2, 2026 – Mar 8, 2026"), in a fixed locale.
  QString dateRangeDescription() const override {
    const QString medium = QStringLiteral("MMM d, yyyy");
    return QLocale::c().toString(startDate(), medium) + QStringLiteral(" \u2013 ") +
           QLocale::c().toString(endDate(), medium);
  }

  const std::set<std::string>& selectedApps() const override { return m_apps; }
  void setSelectedApps(std::set<std::string> apps) override {
    m_apps = std::move(apps);
    Q_EMIT selectedAppsChanged();
  }
  QStringList selectedAppsList() const override { return toList(m_apps); }
  void setSelectedAppsList(const QStringList& apps) override { setSelectedApps(fromList(apps)); }
  const std::set<std::string>& selectedCategories() const override { return m_categories; }
  void setSelectedCategories(std::set<std::string> categories) override {
    m_categories = std::move(categories);
    Q_EMIT selectedCategoriesChanged();
  }
  QStringList selectedCategoriesList() const override { return toList(m_categories); }
  void setSelectedCategoriesList(const QStringList& categories) override {
    setSelectedCategories(fromList(categories));
  }
  const std::set<HeatmapCellCoordinate>& selectedHeatmapCells() const override { return m_cells; }
  void setSelectedHeatmapCells(std::set<HeatmapCellCoordinate> cells) override {
    m_cells = std::move(cells);
    Q_EMIT selectedHeatmapCellsChanged();
  }

  const std::vector<TimeOfDayRange>& timeOfDayRanges() const override { return m_timeOfDayRanges; }
  void setTimeOfDayRanges(std::vector<TimeOfDayRange> ranges) override {
    m_timeOfDayRanges = std::move(ranges);
    Q_EMIT advancedTimeFiltersChanged();
  }
  const std::set<int>& weekdayFilter() const override { return m_weekdays; }
  void setWeekdayFilter(std::set<int> weekdays) override {
    m_weekdays = std::move(weekdays);
    Q_EMIT advancedTimeFiltersChanged();
  }
  std::optional<double> minDurationSeconds() const override { return m_minDuration; }
  void setMinDurationSeconds(std::optional<double> seconds) override {
    m_minDuration = seconds;
    Q_EMIT advancedTimeFiltersChanged();
  }
  std::optional<double> maxDurationSeconds() const override { return m_maxDuration; }
  void setMaxDurationSeconds(std::optional<double> seconds) override {
    m_maxDuration = seconds;
    Q_EMIT advancedTimeFiltersChanged();
  }
  bool hasAdvancedTimeFilters() const override {
    return !m_timeOfDayRanges.empty() || !m_weekdays.empty() || m_minDuration || m_maxDuration;
  }
  void clearAdvancedTimeFilters() override {
    m_timeOfDayRanges.clear();
    m_weekdays.clear();
    m_minDuration.reset();
    m_maxDuration.reset();
    Q_EMIT advancedTimeFiltersChanged();
  }

 private:
  static QDateTime toQDateTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count(),
        QTimeZone::utc());
  }
  static QStringList toList(const std::set<std::string>& values) {
    QStringList list;
    for (const auto& value : values) list.append(QString::fromStdString(value));
    return list;
  }
  static std::set<std::string> fromList(const QStringList& list) {
    std::set<std::string> values;
    for (const auto& value : list) values.insert(value.toStdString());
    return values;
  }

  Date m_start;
  Date m_end;
  TimeGranularity m_granularity = TimeGranularity::day;
  qint64 m_refreshToken = 0;
  QString m_rangeLabel = QStringLiteral("Today");
  bool m_atCurrent = false;
  std::set<std::string> m_apps;
  std::set<std::string> m_categories;
  std::set<HeatmapCellCoordinate> m_cells;
  std::vector<TimeOfDayRange> m_timeOfDayRanges;
  std::set<int> m_weekdays;
  std::optional<double> m_minDuration;
  std::optional<double> m_maxDuration;
};

}  // namespace kelvra
