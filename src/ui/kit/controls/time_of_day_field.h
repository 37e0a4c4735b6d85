#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "ui/kit/controls/date_time_locale.h"

namespace kelvra::kit {

// The editing rules of the time-of-day picker: an hour and a minute field (and
// AM/PM where the locale's clock has 12 hours). Times are minutes after
// midnight, 0 … 1439; no date is involved, so 02:30 stays 02:30 on a day the
// clocks change. Arrow steps wrap inside their field (59 minutes + 1 is 00,
// the hour stays). Typed digits fill a field the way a clock reads: "1" then
// "2" is 12, "7" alone is 7 and the field is complete.
class TimeOfDayField : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // An ICU locale id ("en_US"); empty: the user's locale.
  Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeChanged)
  Q_PROPERTY(bool uses24HourClock READ uses24HourClock NOTIFY localeChanged)
  Q_PROPERTY(QString amText READ amText NOTIFY localeChanged)
  Q_PROPERTY(QString pmText READ pmText NOTIFY localeChanged)
  // The time shown, and its parts as the field shows them.
  Q_PROPERTY(int minuteOfDay READ minuteOfDay WRITE setMinuteOfDay NOTIFY minuteOfDayChanged)
  Q_PROPERTY(QString hourText READ hourText NOTIFY textsChanged)
  Q_PROPERTY(QString minuteText READ minuteText NOTIFY textsChanged)
  Q_PROPERTY(QString periodText READ periodText NOTIFY textsChanged)
  // A first digit was typed that a second one may extend.
  Q_PROPERTY(bool awaitingDigit READ awaitingDigit NOTIFY awaitingDigitChanged)

 public:
  enum Segment { HourSegment, MinuteSegment, PeriodSegment };
  Q_ENUM(Segment)

  explicit TimeOfDayField(QObject* parent = nullptr);

  QString localeName() const { return m_localeName; }
  void setLocaleName(const QString& name);
  bool uses24HourClock() const { return m_locale.uses24HourClock(); }
  QString amText() const { return m_locale.amText(); }
  QString pmText() const { return m_locale.pmText(); }
  bool awaitingDigit() const { return m_pendingDigit >= 0; }
  int minuteOfDay() const { return m_minuteOfDay; }
  void setMinuteOfDay(int minuteOfDay);
  // "08" on a 24-hour clock, "8" on a 12-hour one (0 and 12 read "12").
  QString hourText() const;
  QString minuteText() const;
  // The AM or PM text on a 12-hour clock; empty on a 24-hour one.
  QString periodText() const;
  // The time after an arrow step in a field; the period field toggles.
  Q_INVOKABLE int stepped(int segment, int minuteOfDay, int delta) const;
  // The time after a digit typed into the hour or minute field. Afterwards
  // awaitingDigit says whether the field takes another digit; when it does
  // not, the field is complete and focus moves on.
  Q_INVOKABLE int typedDigit(int segment, int minuteOfDay, int digit);
  // The time after a letter typed into the period field: the first letter of
  // the AM or PM text picks it; anything else changes nothing.
  Q_INVOKABLE int typedPeriodLetter(int minuteOfDay, const QString& letter) const;
  // Forgets a pending first digit (focus left the field).
  Q_INVOKABLE void endTyping();

 Q_SIGNALS:
  void localeChanged();
  void minuteOfDayChanged();
  void textsChanged();
  void awaitingDigitChanged();

 private:
  void setPendingDigit(int digit);

  QString m_localeName;
  DateTimeLocale m_locale;
  int m_minuteOfDay = 0;
  int m_pendingDigit = -1;
  int m_pendingSegment = -1;
};

}  // namespace kelvra::kit
