#include "ui/kit/toolbar/time_range_toolbar_model.h"

namespace kelvra::kit {

TimeRangeToolbarModel::TimeRangeToolbarModel(QObject* parent) : QObject(parent) {}

void TimeRangeToolbarModel::setFilters(TimeRangeFilter* filters) {
  if (filters == m_filters) return;
  if (m_filters) disconnect(m_filters, nullptr, this, nullptr);
  m_filters = filters;
  if (m_filters) {
    connect(m_filters, &TimeRangeFilter::granularityChanged, this, &TimeRangeToolbarModel::stateChanged);
    connect(m_filters, &TimeRangeFilter::rangeChanged, this, &TimeRangeToolbarModel::stateChanged);
    connect(m_filters, &QObject::destroyed, this, &TimeRangeToolbarModel::stateChanged);
  }
  Q_EMIT filtersChanged();
  Q_EMIT stateChanged();
}

QStringList TimeRangeToolbarModel::granularities() const {
  return {QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("year")};
}

QString TimeRangeToolbarModel::granularity() const { return m_filters ? m_filters->granularity() : QString(); }
QString TimeRangeToolbarModel::rangeLabel() const { return m_filters ? m_filters->rangeLabel() : QString(); }
bool TimeRangeToolbarModel::atCurrentPeriod() const { return !m_filters || m_filters->isAtCurrentPeriod(); }

QString TimeRangeToolbarModel::granularityTitle(const QString& granularity) {
  if (granularity == QLatin1String("day")) return QStringLiteral("Day");
  if (granularity == QLatin1String("week")) return QStringLiteral("Week");
  if (granularity == QLatin1String("month")) return QStringLiteral("Month");
  if (granularity == QLatin1String("year")) return QStringLiteral("Year");
  return granularity;
}

QString TimeRangeToolbarModel::previousToolTip() const {
  return QStringLiteral("Previous ") + granularityTitle(granularity());
}

QString TimeRangeToolbarModel::nextToolTip() const {
  if (atCurrentPeriod()) return QStringLiteral("Already at latest period");
  return QStringLiteral("Next ") + granularityTitle(granularity());
}

QString TimeRangeToolbarModel::rangeToolTip() const {
  return atCurrentPeriod() ? QStringLiteral("Viewing latest period") : QStringLiteral("Jump to latest period");
}

void TimeRangeToolbarModel::goToPreviousPeriod() {
  if (m_filters) m_filters->goToPreviousPeriod();
}

void TimeRangeToolbarModel::goToNextPeriod() {
  // The button is disabled at the current period; a stray call does nothing.
  if (nextEnabled()) m_filters->goToNextPeriod();
}

void TimeRangeToolbarModel::jumpToCurrentPeriod() {
  if (m_filters) m_filters->jumpToCurrentPeriod(m_filters->granularity());
}

void TimeRangeToolbarModel::selectGranularity(const QString& granularity) {
  if (!m_filters || !granularities().contains(granularity)) return;
  if (granularity != m_filters->granularity()) m_filters->setGranularity(granularity);
}

}  // namespace kelvra::kit
