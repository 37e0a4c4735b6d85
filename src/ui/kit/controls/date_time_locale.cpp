#include "ui/kit/controls/date_time_locale.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QDateTime>
#include <memory>

namespace kelvra::kit {
namespace {

QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString& localeId) {
  if (localeId.isEmpty()) return icu::Locale::getDefault();
  return icu::Locale(localeId.toUtf8().constData());
}

// ICU numbers weekdays 1 Sunday … 7 Saturday, Qt 1 Monday … 7 Sunday.
int qtDayFromIcu(int icuDay) {
  return icuDay == UCAL_SUNDAY ? 7 : icuDay - 1;
}
int icuDayFromQt(int qtDay) {
  return qtDay == 7 ? UCAL_SUNDAY : qtDay + 1;
}

// Letters of a date pattern outside its quoted literals.
QString patternLetters(const icu::UnicodeString& pattern) {
  QString letters;
  bool quoted = false;
  for (const QChar c : toQString(pattern)) {
    if (c == QLatin1Char('\'')) {
      quoted = !quoted;
    } else if (!quoted && c.isLetter()) {
      letters.append(c);
    }
  }
  return letters;
}

}  // namespace

DateTimeLocale::DateTimeLocale(const QString& localeId) {
  const icu::Locale locale = icuLocale(localeId);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
  if (U_SUCCESS(status)) {
    const int first = calendar->getFirstDayOfWeek(status);
    if (U_SUCCESS(status)) m_firstDayOfWeek = qtDayFromIcu(first);
  }

  status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  if (U_SUCCESS(status)) {
    int32_t count = 0;
    const icu::UnicodeString* names = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE,
                                                          icu::DateFormatSymbols::SHORT);
    for (int i = 0; i < 7; ++i) {
      const int icuDay = icuDayFromQt((m_firstDayOfWeek - 1 + i) % 7 + 1);
      m_weekdayNames.append(names && icuDay < count ? toQString(names[icuDay]) : QString());
    }
    const icu::UnicodeString* amPm = symbols.getAmPmStrings(count);
    if (amPm && count >= 2) {
      m_amText = toQString(amPm[0]);
      m_pmText = toQString(amPm[1]);
    }
  }
  if (m_amText.isEmpty()) m_amText = QStringLiteral("AM");
  if (m_pmText.isEmpty()) m_pmText = QStringLiteral("PM");
  while (m_weekdayNames.size() < 7) m_weekdayNames.append(QString());

  const auto inUtc = [](icu::DateFormat* formatter) {
    if (formatter)
      formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    return std::shared_ptr<icu::DateFormat>(formatter);
  };
  status = U_ZERO_ERROR;
  m_monthTitleFormat = inUtc(
      icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString(u"yMMMM"), locale, status));
  if (U_FAILURE(status)) m_monthTitleFormat.reset();
  m_mediumFormat = inUtc(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
  m_fullFormat = inUtc(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));

  std::unique_ptr<icu::DateFormat> time(
      icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
  if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(time.get())) {
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    const QString letters = patternLetters(pattern);
    m_uses24HourClock = !letters.contains(QLatin1Char('h')) && !letters.contains(QLatin1Char('K'));
  }
}

DateTimeLocale::~DateTimeLocale() = default;
DateTimeLocale::DateTimeLocale(const DateTimeLocale&) = default;
DateTimeLocale& DateTimeLocale::operator=(const DateTimeLocale&) = default;

QString DateTimeLocale::monthTitle(int year, int month) const {
  return format(m_monthTitleFormat, QDate(year, month, 1));
}

QString DateTimeLocale::mediumDate(QDate day) const {
  return format(m_mediumFormat, day);
}

QString DateTimeLocale::fullDate(QDate day) const {
  return format(m_fullFormat, day);
}

QString DateTimeLocale::format(const std::shared_ptr<icu::DateFormat>& formatter, QDate day) const {
  if (!day.isValid()) return {};
  if (!formatter) return day.toString(Qt::ISODate);
  // A calendar day, not an instant: noon UTC, formatted in UTC, is that day
  // whatever the user's zone.
  const UDate noon =
      static_cast<UDate>(day.startOfDay(Qt::UTC).toMSecsSinceEpoch()) + 12.0 * 3600 * 1000;
  icu::UnicodeString text;
  formatter->format(noon, text);
  return toQString(text);
}

}  // namespace kelvra::kit
