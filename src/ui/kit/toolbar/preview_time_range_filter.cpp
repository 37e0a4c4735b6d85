#include "ui/kit/toolbar/preview_time_range_filter.h"

#include <QLocale>

namespace kelvra::kit {

PreviewTimeRangeFilter::PreviewTimeRangeFilter(QObject* parent)
    : TimeRangeFilter(parent), m_now(QDate(2026, 3, 18), QTime(15, 30)) {
  m_start = currentStart();
  m_end = m_now;
}

int PreviewTimeRangeFilter::periodDays() const {
  if (m_granularity == QLatin1String("week")) return 7;
  if (m_granularity == QLatin1String("month")) return 30;
  if (m_granularity == QLatin1String("year")) return 365;
  return 1;
}

QDateTime PreviewTimeRangeFilter::currentStart() const {
  return QDateTime(m_now.date().addDays(1 - periodDays()), QTime(0, 0));
}

void PreviewTimeRangeFilter::setGranularity(const QString& granularity) {
  if (granularity == m_granularity) return;
  m_granularity = granularity;
  Q_EMIT granularityChanged();
  // The shell moves the range to the current period on a new granularity.
  jumpToCurrentPeriod(granularity);
}

bool PreviewTimeRangeFilter::isAtCurrentPeriod() const { return m_start.date() == currentStart().date(); }

QString PreviewTimeRangeFilter::rangeLabel() const {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const int days = periodDays();
  if (days == 1) {
    if (m_start.date() == m_now.date()) return QStringLiteral("Today");
    if (m_start.date() == m_now.date().addDays(-1)) return QStringLiteral("Yesterday");
    return english.toString(m_start.date(), m_start.date().year() == m_now.date().year()
                                                 ? QStringLiteral("ddd, MMM d")
                                                 : QStringLiteral("MMM d, yyyy"));
  }
  if (isAtCurrentPeriod()) return QStringLiteral("Last %1 Days").arg(days);
  return english.toString(m_start.date(), QStringLiteral("MMM d")) + QStringLiteral(" – ") +
         english.toString(m_end.date(), QStringLiteral("MMM d, yyyy"));
}

void PreviewTimeRangeFilter::goToPreviousPeriod() {
  ++m_previousCount;
  m_following = false;
  m_start = QDateTime(m_start.date().addDays(-periodDays()), QTime(0, 0));
  m_end = m_start.addDays(periodDays()).addSecs(-1);
  Q_EMIT rangeChanged();
}

void PreviewTimeRangeFilter::goToNextPeriod() {
  ++m_nextCount;
  const QDateTime next(m_start.date().addDays(periodDays()), QTime(0, 0));
  if (next >= currentStart()) {
    m_start = currentStart();
    m_end = m_now;
  } else {
    m_start = next;
    m_end = next.addDays(periodDays()).addSecs(-1);
  }
  m_following = isAtCurrentPeriod();
  Q_EMIT rangeChanged();
}

void PreviewTimeRangeFilter::jumpToCurrentPeriod(const QString& granularity) {
  ++m_jumpCount;
  if (granularity != m_granularity) {
    m_granularity = granularity;
    Q_EMIT granularityChanged();
  }
  m_start = currentStart();
  m_end = m_now;
  m_following = true;
  Q_EMIT rangeChanged();
}

void PreviewTimeRangeFilter::setNow(const QDateTime& now) {
  if (now == m_now) return;
  m_now = now;
  jumpToCurrentPeriod(m_granularity);
}

}  // namespace kelvra::kit
