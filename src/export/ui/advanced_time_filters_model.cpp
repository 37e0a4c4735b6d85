#include "export/ui/advanced_time_filters_model.h"

#include <QLocale>
#include <algorithm>

#include "base/hour_labels.h"
#include "export/ui/export_delivery.h"
#include "export/ui/preset_editor_model.h"

namespace kelvra {
namespace {

const std::set<int>& weekdaySet() {
  static const std::set<int> days{1, 2, 3, 4, 5};
  return days;
}
const std::set<int>& weekendSet() {
  static const std::set<int> days{0, 6};
  return days;
}

const std::vector<std::pair<QString, double>>& minimumTable() {
  static const std::vector<std::pair<QString, double>> table{{QStringLiteral("Any"), -1},
                                                             {QStringLiteral("\u22651m"), 60},
                                                             {QStringLiteral("\u22655m"), 300},
                                                             {QStringLiteral("\u226515m"), 900},
                                                             {QStringLiteral("\u22651h"), 3600}};
  return table;
}

const std::vector<std::pair<QString, double>>& maximumTable() {
  static const std::vector<std::pair<QString, double>> table{{QStringLiteral("Any"), -1},
                                                             {QStringLiteral("<1m"), 60},
                                                             {QStringLiteral("<5m"), 300},
                                                             {QStringLiteral("<15m"), 900},
                                                             {QStringLiteral("<1h"), 3600}};
  return table;
}

std::optional<double> bound(double seconds) {
  if (seconds < 0) return std::nullopt;
  return seconds;
}

}  // namespace

AdvancedTimeFiltersModel::AdvancedTimeFiltersModel(QObject* parent) : QObject(parent) {}

void AdvancedTimeFiltersModel::setFilter(ScreenFilter* filter) {
  if (filter == m_filter) return;
  if (m_filter) disconnect(m_filter, nullptr, this, nullptr);
  m_filter = filter;
  if (m_filter)
    connect(m_filter, &ScreenFilter::advancedTimeFiltersChanged, this,
            &AdvancedTimeFiltersModel::update);
  update();
  Q_EMIT filterChanged();
}

void AdvancedTimeFiltersModel::update() {
  std::vector<ExportOptionListModel::Row> rows;
  if (m_filter) {
    int index = 0;
    for (const auto& range : m_filter->timeOfDayRanges()) {
      ExportOptionListModel::Row row;
      // Keyed by id: an edited range is a new row in the same place.
      row.key = QString::fromStdString(range.id);
      row.title = QString::number(range.startHour);
      row.subtitle = QString::number(range.endHour);
      row.group = QString::number(index++);
      rows.push_back(std::move(row));
    }
  }
  m_ranges.setRows(std::move(rows));
  Q_EMIT changed();
}

QVariantList AdvancedTimeFiltersModel::days() const {
  QVariantList days;
  const QLocale locale;
  const bool all = !hasWeekdayFilter();
  for (int day = 0; day < 7; ++day) {
    // Qt numbers Monday 1 … Sunday 7; here 0 is Sunday.
    const QString label = locale.standaloneDayName(day == 0 ? 7 : day, QLocale::NarrowFormat);
    const bool selected = m_filter && m_filter->weekdayFilter().contains(day);
    days.append(QVariantMap{{QStringLiteral("label"), label},
                            {QStringLiteral("day"), day},
                            {QStringLiteral("state"), selected ? QStringLiteral("selected")
                                                      : all    ? QStringLiteral("all")
                                                               : QStringLiteral("off")}});
  }
  return days;
}

bool AdvancedTimeFiltersModel::isWeekdaysOnly() const {
  return m_filter && m_filter->weekdayFilter() == weekdaySet();
}
bool AdvancedTimeFiltersModel::isWeekendOnly() const {
  return m_filter && m_filter->weekdayFilter() == weekendSet();
}

QVariantList AdvancedTimeFiltersModel::choices(const std::vector<std::pair<QString, double>>& table,
                                               std::optional<double> current) const {
  QVariantList list;
  for (const auto& [label, seconds] : table) {
    list.append(QVariantMap{{QStringLiteral("label"), label},
                            {QStringLiteral("seconds"), seconds},
                            {QStringLiteral("active"), bound(seconds) == current}});
  }
  return list;
}

QVariantList AdvancedTimeFiltersModel::minimumChoices() const {
  return choices(minimumTable(), m_filter ? m_filter->minDurationSeconds() : std::nullopt);
}

QVariantList AdvancedTimeFiltersModel::maximumChoices() const {
  return choices(maximumTable(), m_filter ? m_filter->maxDurationSeconds() : std::nullopt);
}

QString AdvancedTimeFiltersModel::durationSummary() const {
  if (!m_filter) return {};
  QStringList parts;
  if (const auto min = m_filter->minDurationSeconds())
    parts.append(QStringLiteral("\u2265 ") + QString::fromStdString(shortDuration(*min)));
  if (const auto max = m_filter->maxDurationSeconds())
    parts.append(QStringLiteral("\u2264 ") + QString::fromStdString(shortDuration(*max)));
  return parts.join(QStringLiteral(" and "));
}

QVariantList AdvancedTimeFiltersModel::hourOptions() {
  return TimeRangeEditorModel::hourOptions();
}

void AdvancedTimeFiltersModel::addRange() {
  if (!m_filter) return;
  auto ranges = m_filter->timeOfDayRanges();
  TimeOfDayRange range;
  range.startHour = 9;
  range.endHour = 17;
  ranges.push_back(range);
  m_filter->setTimeOfDayRanges(std::move(ranges));
}

void AdvancedTimeFiltersModel::setRangeStart(int index, int hour) {
  if (!m_filter) return;
  auto ranges = m_filter->timeOfDayRanges();
  if (index < 0 || index >= static_cast<int>(ranges.size())) return;
  TimeOfDayRange edited;
  edited.startHour = std::clamp(hour, 0, 23);
  edited.endHour = std::clamp(ranges[static_cast<std::size_t>(index)].endHour, 0, 23);
  ranges[static_cast<std::size_t>(index)] = edited;
  m_filter->setTimeOfDayRanges(std::move(ranges));
}

void AdvancedTimeFiltersModel::setRangeEnd(int index, int hour) {
  if (!m_filter) return;
  auto ranges = m_filter->timeOfDayRanges();
  if (index < 0 || index >= static_cast<int>(ranges.size())) return;
  TimeOfDayRange edited;
  edited.startHour = std::clamp(ranges[static_cast<std::size_t>(index)].startHour, 0, 23);
  edited.endHour = std::clamp(hour, 0, 23);
  ranges[static_cast<std::size_t>(index)] = edited;
  m_filter->setTimeOfDayRanges(std::move(ranges));
}

void AdvancedTimeFiltersModel::removeRange(int index) {
  if (!m_filter) return;
  auto ranges = m_filter->timeOfDayRanges();
  if (index < 0 || index >= static_cast<int>(ranges.size())) return;
  ranges.erase(ranges.begin() + index);
  m_filter->setTimeOfDayRanges(std::move(ranges));
}

void AdvancedTimeFiltersModel::applyQuickRange(const QString& name) {
  if (!m_filter) return;
  TimeOfDayRange range;
  if (name == QLatin1String("morning")) {
    range.startHour = 6;
    range.endHour = 12;
  } else if (name == QLatin1String("work")) {
    range.startHour = 9;
    range.endHour = 17;
  } else if (name == QLatin1String("evening")) {
    range.startHour = 17;
    range.endHour = 22;
  } else if (name == QLatin1String("night")) {
    range.startHour = 22;
    range.endHour = 6;
  } else {
    return;
  }
  m_filter->setTimeOfDayRanges({range});
}

void AdvancedTimeFiltersModel::toggleDay(int day) {
  if (!m_filter || day < 0 || day > 6) return;
  auto days = m_filter->weekdayFilter();
  if (!days.erase(day)) days.insert(day);
  m_filter->setWeekdayFilter(std::move(days));
}

void AdvancedTimeFiltersModel::allDays() {
  if (m_filter) m_filter->setWeekdayFilter({});
}

void AdvancedTimeFiltersModel::applyWeekdaySet(const QString& name) {
  if (!m_filter) return;
  m_filter->setWeekdayFilter(name == QLatin1String("weekend") ? weekendSet() : weekdaySet());
}

void AdvancedTimeFiltersModel::setMinimum(double seconds) {
  if (m_filter) m_filter->setMinDurationSeconds(bound(seconds));
}

void AdvancedTimeFiltersModel::setMaximum(double seconds) {
  if (m_filter) m_filter->setMaxDurationSeconds(bound(seconds));
}

void AdvancedTimeFiltersModel::clearAll() {
  if (m_filter) m_filter->clearAdvancedTimeFilters();
}

}  // namespace kelvra
