#pragma once

#include <unicode/uversion.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

namespace kelvra::kit {

// What the date and time controls take from the user's locale, through ICU as
// the rest of the program does (first weekday, date patterns, 12- or 24-hour
// clock). An empty locale id is the process's default locale. Main thread
// only: the formatters are made once and reused.
class DateTimeLocale {
 public:
  explicit DateTimeLocale(const QString& localeId = {});
  ~DateTimeLocale();
  DateTimeLocale(const DateTimeLocale&);
  DateTimeLocale& operator=(const DateTimeLocale&);

  // Qt numbering: 1 Monday … 7 Sunday.
  int firstDayOfWeek() const { return m_firstDayOfWeek; }
  // Seven short stand-alone weekday names, starting at firstDayOfWeek().
  QStringList weekdayNames() const { return m_weekdayNames; }
  bool uses24HourClock() const { return m_uses24HourClock; }
  QString amText() const { return m_amText; }
  QString pmText() const { return m_pmText; }

  // "March 2024" in the locale's order and words.
  QString monthTitle(int year, int month) const;
  // "Mar 5, 2024": the medium date style.
  QString mediumDate(QDate day) const;
  // "Tuesday, March 5, 2024": for screen readers.
  QString fullDate(QDate day) const;

 private:
  QString format(const std::shared_ptr<icu::DateFormat>& formatter, QDate day) const;

  std::shared_ptr<icu::DateFormat> m_monthTitleFormat;
  std::shared_ptr<icu::DateFormat> m_mediumFormat;
  std::shared_ptr<icu::DateFormat> m_fullFormat;
  int m_firstDayOfWeek = 1;
  QStringList m_weekdayNames;
  bool m_uses24HourClock = true;
  QString m_amText;
  QString m_pmText;
};

}  // namespace kelvra::kit
