#include "ui/kit/controls/calendar_month.h"

#include <QDateTime>
#include <QVariantMap>
#include <chrono>

#include "base/clock.h"

namespace kelvra::kit {
namespace {

constexpr int kGridDays = 42;

QDate today() {
  const auto now = Clock::system().now().time_since_epoch();
  return QDateTime::fromMSecsSinceEpoch(
             std::chrono::duration_cast<std::chrono::milliseconds>(now).count())
      .date();
}

}  // namespace

QDate dayFromIsoText(const QString& text) {
  // Exactly yyyy-MM-dd: Qt::ISODate would also take a trailing time.
  if (text.size() != 10) return {};
  return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString isoTextFromDay(QDate day) {
  return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

CalendarMonth::CalendarMonth(QObject* parent) : QObject(parent), m_firstOfMonth(today()) {
  m_firstOfMonth.setDate(m_firstOfMonth.year(), m_firstOfMonth.month(), 1);
}

void CalendarMonth::setLocaleName(const QString& name) {
  if (name == m_localeName) return;
  m_localeName = name;
  m_locale = DateTimeLocale(name);
  Q_EMIT localeChanged();
  Q_EMIT monthChanged();  // the title's words
  Q_EMIT cellsChanged();
  Q_EMIT dayChanged();
}

void CalendarMonth::setDay(const QString& day) {
  const QDate value = dayFromIsoText(day);
  if (value == m_day) return;
  m_day = value;
  Q_EMIT dayChanged();
}

void CalendarMonth::setMinimumDate(const QString& day) {
  const QDate value = dayFromIsoText(day);
  if (value == m_minimum) return;
  m_minimum = value;
  Q_EMIT boundsChanged();
  Q_EMIT cellsChanged();
}

void CalendarMonth::setMaximumDate(const QString& day) {
  const QDate value = dayFromIsoText(day);
  if (value == m_maximum) return;
  m_maximum = value;
  Q_EMIT boundsChanged();
  Q_EMIT cellsChanged();
}

QDate CalendarMonth::gridStart() const {
  const int back = (m_firstOfMonth.dayOfWeek() - firstDayOfWeek() + 7) % 7;
  return m_firstOfMonth.addDays(-back);
}

QVariantList CalendarMonth::cells() const {
  QVariantList result;
  result.reserve(kGridDays);
  const QDate start = gridStart();
  for (int i = 0; i < kGridDays; ++i) {
    const QDate day = start.addDays(i);
    result.append(QVariantMap{
        {QStringLiteral("date"), isoTextFromDay(day)},
        {QStringLiteral("day"), day.day()},
        {QStringLiteral("inMonth"), day.month() == month()},
        {QStringLiteral("selectable"), clampedDay(day) == day},
        {QStringLiteral("name"), m_locale.fullDate(day)},
    });
  }
  return result;
}

void CalendarMonth::showMonthOf(const QString& day) {
  const QDate value = dayFromIsoText(day);
  if (!value.isValid()) return;
  const QDate first(value.year(), value.month(), 1);
  if (first == m_firstOfMonth) return;
  m_firstOfMonth = first;
  Q_EMIT monthChanged();
  Q_EMIT cellsChanged();
}

void CalendarMonth::showAdjacentMonth(int months) {
  showMonthOf(isoTextFromDay(m_firstOfMonth.addMonths(months)));
}

bool CalendarMonth::isSelectable(const QString& day) const {
  const QDate value = dayFromIsoText(day);
  return value.isValid() && clampedDay(value) == value;
}

QString CalendarMonth::addDays(const QString& day, int days) const {
  const QDate value = dayFromIsoText(day);
  if (!value.isValid()) return {};
  return isoTextFromDay(clampedDay(value.addDays(days)));
}

QString CalendarMonth::addMonths(const QString& day, int months) const {
  const QDate value = dayFromIsoText(day);
  if (!value.isValid()) return {};
  // QDate::addMonths keeps the day where the month has it, else takes the
  // month's last day.
  return isoTextFromDay(clampedDay(value.addMonths(months)));
}

QString CalendarMonth::clamped(const QString& day) const {
  const QDate value = dayFromIsoText(day);
  return value.isValid() ? isoTextFromDay(clampedDay(value)) : QString();
}

QString CalendarMonth::initialDay(const QString& day) const {
  const QDate value = dayFromIsoText(day);
  return isoTextFromDay(clampedDay(value.isValid() ? value : today()));
}

QDate CalendarMonth::clampedDay(QDate day) const {
  // Bounds that contradict each other leave only the minimum selectable.
  if (m_maximum.isValid() && day > m_maximum) day = m_maximum;
  if (m_minimum.isValid() && day < m_minimum) day = m_minimum;
  return day;
}

}  // namespace kelvra::kit
