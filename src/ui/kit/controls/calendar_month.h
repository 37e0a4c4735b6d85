#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "ui/kit/controls/date_time_locale.h"

namespace kelvra::kit {

// Calendar days cross into QML as ISO 8601 texts ("2024-03-05"), never as
// JavaScript Dates: a QDate handed to QML becomes midnight UTC, which is the
// day before anywhere west of Greenwich. An empty text is "no day".
QDate dayFromIsoText(const QString& text);
QString isoTextFromDay(QDate day);

// The month that the date picker's calendar shows: a grid of six weeks
// starting on the locale's first weekday, the bounds that limit which days can
// be picked, and the day arithmetic of keyboard moves (clamped to the bounds).
class CalendarMonth : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // An ICU locale id ("de_DE"); empty: the user's locale.
  Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeChanged)
  // Qt numbering: 1 Monday … 7 Sunday.
  Q_PROPERTY(int firstDayOfWeek READ firstDayOfWeek NOTIFY localeChanged)
  Q_PROPERTY(QStringList weekdayNames READ weekdayNames NOTIFY localeChanged)
  Q_PROPERTY(int year READ year NOTIFY monthChanged)
  Q_PROPERTY(int month READ month NOTIFY monthChanged)
  Q_PROPERTY(QString title READ title NOTIFY monthChanged)
  // Inclusive bounds as ISO day texts; empty: unbounded.
  Q_PROPERTY(QString minimumDate READ minimumDate WRITE setMinimumDate NOTIFY boundsChanged)
  Q_PROPERTY(QString maximumDate READ maximumDate WRITE setMaximumDate NOTIFY boundsChanged)
  // 42 cells, row by row: {date: ISO text, day: day of month, inMonth,
  // selectable, name: the full date for screen readers}.
  Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
  // The picked day and its texts: "Mar 5, 2024", "Tuesday, March 5, 2024".
  Q_PROPERTY(QString day READ day WRITE setDay NOTIFY dayChanged)
  Q_PROPERTY(QString dayText READ dayText NOTIFY dayChanged)
  Q_PROPERTY(QString dayDescription READ dayDescription NOTIFY dayChanged)

 public:
  explicit CalendarMonth(QObject* parent = nullptr);

  QString localeName() const { return m_localeName; }
  void setLocaleName(const QString& name);
  int firstDayOfWeek() const { return m_locale.firstDayOfWeek(); }
  QStringList weekdayNames() const { return m_locale.weekdayNames(); }
  int year() const { return m_firstOfMonth.year(); }
  int month() const { return m_firstOfMonth.month(); }
  QString title() const { return m_locale.monthTitle(year(), month()); }
  QString minimumDate() const { return isoTextFromDay(m_minimum); }
  void setMinimumDate(const QString& day);
  QString maximumDate() const { return isoTextFromDay(m_maximum); }
  void setMaximumDate(const QString& day);
  QVariantList cells() const;
  QString day() const { return isoTextFromDay(m_day); }
  void setDay(const QString& day);
  QString dayText() const { return m_locale.mediumDate(m_day); }
  QString dayDescription() const { return m_locale.fullDate(m_day); }

  // The first day of the grid: the locale's first weekday on or before the 1st.
  QDate gridStart() const;

  // Shows the month holding the day (an invalid text changes nothing).
  Q_INVOKABLE void showMonthOf(const QString& day);
  Q_INVOKABLE void showAdjacentMonth(int months);
  Q_INVOKABLE bool isSelectable(const QString& day) const;
  // The day moved by whole days or months, kept inside the bounds. A month
  // move keeps the day of the month where the month has it (31 Jan + 1 month
  // is 29 Feb in a leap year).
  Q_INVOKABLE QString addDays(const QString& day, int days) const;
  Q_INVOKABLE QString addMonths(const QString& day, int months) const;
  Q_INVOKABLE QString clamped(const QString& day) const;
  // Where the calendar opens: the day itself, else today, kept inside the bounds.
  Q_INVOKABLE QString initialDay(const QString& day) const;

 Q_SIGNALS:
  void localeChanged();
  void monthChanged();
  void boundsChanged();
  void cellsChanged();
  void dayChanged();

 private:
  QDate clampedDay(QDate day) const;

  QString m_localeName;
  DateTimeLocale m_locale;
  QDate m_firstOfMonth;
  QDate m_day;
  QDate m_minimum;
  QDate m_maximum;
};

}  // namespace kelvra::kit
