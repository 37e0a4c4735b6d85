#include "app/global_filter_store.h"

#include <QLocale>

#include "base/data_refresh_generation.h"

namespace kelvra {
namespace {

QStringList toList(const std::set<std::string>& values) {
  QStringList list;
  for (const auto& value : values) list.append(QString::fromStdString(value));
  return list;
}

std::set<std::string> fromList(const QStringList& list) {
  std::set<std::string> values;
  for (const auto& value : list) values.insert(value.toStdString());
  return values;
}

QDateTime toQDateTime(Date date) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

}  // namespace

GlobalFilterStore::GlobalFilterStore(const Clock& clock, LocalCalendar calendar, QObject* parent)
    : ScreenFilter(parent), m_clock(clock), m_calendar(std::move(calendar)) {
  m_endDate = m_clock.now();
  m_startDate = m_calendar.startOfDay(m_endDate);
}

FilterSnapshot GlobalFilterStore::snapshot() const {
  FilterSnapshot snapshot;
  snapshot.startDate = m_startDate;
  snapshot.endDate = m_endDate;
  snapshot.granularity = m_granularity;
  snapshot.selectedApps = m_selectedApps;
  snapshot.selectedCategories = m_selectedCategories;
  snapshot.selectedHeatmapCells = m_selectedHeatmapCells;
  snapshot.timeOfDayRanges = m_timeOfDayRanges;
  snapshot.weekdayFilter = m_weekdayFilter;
  snapshot.minDurationSeconds = m_minDurationSeconds;
  snapshot.maxDurationSeconds = m_maxDurationSeconds;
  return snapshot;
}

int GlobalFilterStore::periodLength(TimeGranularity granularity) {
  switch (granularity) {
    case TimeGranularity::day: return 1;
    case TimeGranularity::week: return 7;
    case TimeGranularity::month: return 30;
    case TimeGranularity::year: return 365;
  }
  return 1;
}

int GlobalFilterStore::startOffset(TimeGranularity granularity) { return 1 - periodLength(granularity); }

Date GlobalFilterStore::currentPeriodStart(TimeGranularity granularity) const {
  const Date today = m_calendar.startOfDay(m_clock.now());
  return m_calendar.addDays(today, startOffset(granularity)).value_or(today);
}

Date GlobalFilterStore::periodEnd(Date start, int days) const {
  const auto next = m_calendar.addDays(start, days);
  if (!next) return start;
  return *next - std::chrono::seconds(1);
}

QString GlobalFilterStore::granularity() const { return QString::fromStdString(rawValue(m_granularity)); }

void GlobalFilterStore::setGranularity(const QString& granularity) {
  if (auto parsed = timeGranularityFromRaw(granularity.toStdString())) setTimeGranularity(*parsed);
}

void GlobalFilterStore::setTimeGranularity(TimeGranularity granularity) {
  if (m_granularity == granularity) return;
  m_granularity = granularity;
  Q_EMIT granularityChanged();
}

QDateTime GlobalFilterStore::startDate() const { return toQDateTime(m_startDate); }
QDateTime GlobalFilterStore::endDate() const { return toQDateTime(m_endDate); }

void GlobalFilterStore::setRange(Date start, Date end) {
  if (m_startDate == start && m_endDate == end) return;
  m_startDate = start;
  m_endDate = end;
  Q_EMIT rangeChanged();
}

void GlobalFilterStore::setFollowing(bool following) {
  if (m_isFollowingCurrent == following) return;
  m_isFollowingCurrent = following;
  Q_EMIT rangeChanged();
}

void GlobalFilterStore::jumpToCurrentPeriod(const QString& granularity) {
  if (auto parsed = timeGranularityFromRaw(granularity.toStdString())) jumpToCurrentPeriod(*parsed);
}

void GlobalFilterStore::jumpToCurrentPeriod(TimeGranularity granularity) {
  setFollowing(true);
  setRange(currentPeriodStart(granularity), m_clock.now());
}

void GlobalFilterStore::goToPreviousPeriod() {
  const int n = periodLength(m_granularity);
  setFollowing(false);
  const auto candidate = m_calendar.addDays(m_startDate, -n);
  if (!candidate) return;
  const Date start = m_calendar.startOfDay(*candidate);
  setRange(start, periodEnd(start, n));
}

void GlobalFilterStore::goToNextPeriod() {
  const int n = periodLength(m_granularity);
  const Date currentStart = currentPeriodStart(m_granularity);
  const auto candidate = m_calendar.addDays(m_startDate, n);
  if (!candidate) return;
  const Date start = m_calendar.startOfDay(*candidate);
  if (start >= currentStart) {
    setRange(currentStart, m_clock.now());
  } else {
    setRange(start, periodEnd(start, n));
  }
  setFollowing(isAtCurrentPeriod());
}

bool GlobalFilterStore::isAtCurrentPeriod() const {
  return m_calendar.startOfDay(m_startDate) == m_calendar.startOfDay(currentPeriodStart(m_granularity));
}

void GlobalFilterStore::incrementRefreshToken() {
  // The live caches first, so no reload below reads a copy made before now.
  DataRefreshGeneration::advance();
  // A range that follows the clock ("Today", "Last 7 Days") ends now at every
  // refresh, so screens that read up to the range's end see what came since.
  // Both fields change before either signal, so a listener that compares a
  // key made of them reloads once.
  bool moved = false;
  if (m_isFollowingCurrent) {
    const Date start = currentPeriodStart(m_granularity);
    const Date end = m_clock.now();
    moved = start != m_startDate || end != m_endDate;
    m_startDate = start;
    m_endDate = end;
  }
  ++m_refreshToken;
  if (moved) Q_EMIT rangeChanged();
  Q_EMIT refreshTokenChanged();
}

void GlobalFilterStore::refreshIfFollowingCurrent() {
  if (!m_isFollowingCurrent || isAtCurrentPeriod()) return;
  incrementRefreshToken();
}

QString GlobalFilterStore::formatDate(Date date, const QString& pattern) const {
  return QLocale().toString(toQDateTime(date), pattern);
}

QString GlobalFilterStore::rangeLabel() const {
  if (m_granularity == TimeGranularity::day) {
    const Date today = m_calendar.startOfDay(m_clock.now());
    const Date day = m_calendar.startOfDay(m_startDate);
    if (day == today) return tr("Today");
    if (auto yesterday = m_calendar.addDays(today, -1); yesterday && day == *yesterday) return tr("Yesterday");
    const bool sameYear = toQDateTime(m_startDate).date().year() == toQDateTime(m_clock.now()).date().year();
    return formatDate(m_startDate, sameYear ? QStringLiteral("ddd, MMM d") : QStringLiteral("ddd, MMM d, yyyy"));
  }
  if (isAtCurrentPeriod()) return QString::fromStdString(trailingRangeTitle(m_granularity));
  return spanLabel();
}

QString GlobalFilterStore::spanLabel() const {
  const int startYear = toQDateTime(m_startDate).date().year();
  const int endYear = toQDateTime(m_endDate).date().year();
  const int nowYear = toQDateTime(m_clock.now()).date().year();
  const QString dash = QStringLiteral(" \u2013 ");
  const QString shortPattern = QStringLiteral("MMM d");
  const QString longPattern = QStringLiteral("MMM d, yyyy");
  if (startYear == endYear && startYear == nowYear) {
    return formatDate(m_startDate, shortPattern) + dash + formatDate(m_endDate, shortPattern);
  }
  if (startYear == endYear) return formatDate(m_startDate, shortPattern) + dash + formatDate(m_endDate, longPattern);
  return formatDate(m_startDate, longPattern) + dash + formatDate(m_endDate, longPattern);
}

QString GlobalFilterStore::dateRangeDescription() const {
  // The locale's medium date, in its own order and words.
  const auto day = [this](Date date) {
    return m_dateLocale.mediumDate(QDate::fromString(QString::fromStdString(m_calendar.formatDayKey(date)), Qt::ISODate));
  };
  return day(m_startDate) + QStringLiteral(" \u2013 ") + day(m_endDate);
}

void GlobalFilterStore::setSelectedApps(std::set<std::string> apps) {
  if (m_selectedApps == apps) return;
  m_selectedApps = std::move(apps);
  Q_EMIT selectedAppsChanged();
}
QStringList GlobalFilterStore::selectedAppsList() const { return toList(m_selectedApps); }
void GlobalFilterStore::setSelectedAppsList(const QStringList& apps) { setSelectedApps(fromList(apps)); }

void GlobalFilterStore::setSelectedCategories(std::set<std::string> categories) {
  if (m_selectedCategories == categories) return;
  m_selectedCategories = std::move(categories);
  Q_EMIT selectedCategoriesChanged();
}
QStringList GlobalFilterStore::selectedCategoriesList() const { return toList(m_selectedCategories); }
void GlobalFilterStore::setSelectedCategoriesList(const QStringList& categories) {
  setSelectedCategories(fromList(categories));
}

void GlobalFilterStore::setSelectedHeatmapCells(std::set<HeatmapCellCoordinate> cells) {
  if (m_selectedHeatmapCells == cells) return;
  m_selectedHeatmapCells = std::move(cells);
  Q_EMIT selectedHeatmapCellsChanged();
}

void GlobalFilterStore::setTimeOfDayRanges(std::vector<TimeOfDayRange> ranges) {
  if (m_timeOfDayRanges == ranges) return;
  m_timeOfDayRanges = std::move(ranges);
  Q_EMIT advancedTimeFiltersChanged();
}

void GlobalFilterStore::setWeekdayFilter(std::set<int> weekdays) {
  if (m_weekdayFilter == weekdays) return;
  m_weekdayFilter = std::move(weekdays);
  Q_EMIT advancedTimeFiltersChanged();
}

void GlobalFilterStore::setMinDurationSeconds(std::optional<double> seconds) {
  if (m_minDurationSeconds == seconds) return;
  m_minDurationSeconds = seconds;
  Q_EMIT advancedTimeFiltersChanged();
}

void GlobalFilterStore::setMaxDurationSeconds(std::optional<double> seconds) {
  if (m_maxDurationSeconds == seconds) return;
  m_maxDurationSeconds = seconds;
  Q_EMIT advancedTimeFiltersChanged();
}

bool GlobalFilterStore::hasAdvancedTimeFilters() const {
  return !m_timeOfDayRanges.empty() || !m_weekdayFilter.empty() || m_minDurationSeconds || m_maxDurationSeconds;
}

void GlobalFilterStore::clearAdvancedTimeFilters() {
  // The lists notify even when already empty, as editors expect.
  m_timeOfDayRanges.clear();
  m_weekdayFilter.clear();
  m_minDurationSeconds.reset();
  m_maxDurationSeconds.reset();
  Q_EMIT advancedTimeFiltersChanged();
}

}  // namespace kelvra
