#include "ui/kit/controls/time_of_day_field.h"

namespace kelvra::kit {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

int wrapped(int value, int modulus) {
  return ((value % modulus) + modulus) % modulus;
}

int normalized(int minuteOfDay) {
  return wrapped(minuteOfDay, kMinutesPerDay);
}

}  // namespace

TimeOfDayField::TimeOfDayField(QObject* parent) : QObject(parent) {}

void TimeOfDayField::setLocaleName(const QString& name) {
  if (name == m_localeName) return;
  m_localeName = name;
  m_locale = DateTimeLocale(name);
  Q_EMIT localeChanged();
  Q_EMIT textsChanged();
}

void TimeOfDayField::setMinuteOfDay(int minuteOfDay) {
  const int time = normalized(minuteOfDay);
  if (time == m_minuteOfDay) return;
  m_minuteOfDay = time;
  Q_EMIT minuteOfDayChanged();
  Q_EMIT textsChanged();
}

QString TimeOfDayField::hourText() const {
  const int hour = m_minuteOfDay / 60;
  if (uses24HourClock()) return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
  return QString::number(hour % 12 == 0 ? 12 : hour % 12);
}

QString TimeOfDayField::minuteText() const {
  return QStringLiteral("%1").arg(m_minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

QString TimeOfDayField::periodText() const {
  if (uses24HourClock()) return {};
  return m_minuteOfDay < 12 * 60 ? amText() : pmText();
}

int TimeOfDayField::stepped(int segment, int minuteOfDay, int delta) const {
  const int time = normalized(minuteOfDay);
  const int hour = time / 60;
  const int minute = time % 60;
  switch (segment) {
    case HourSegment:
      return wrapped(hour + delta, 24) * 60 + minute;
    case MinuteSegment:
      return hour * 60 + wrapped(minute + delta, 60);
    case PeriodSegment:
      return delta == 0 ? time : normalized(time + 12 * 60);
    default:
      return time;
  }
}

int TimeOfDayField::typedDigit(int segment, int minuteOfDay, int digit) {
  const int time = normalized(minuteOfDay);
  if (digit < 0 || digit > 9 || segment == PeriodSegment) return time;
  const int hour = time / 60;
  const int minute = time % 60;
  const int pending = segment == m_pendingSegment ? m_pendingDigit : -1;
  m_pendingSegment = segment;

  if (segment == MinuteSegment) {
    if (pending >= 0) {
      setPendingDigit(-1);
      return hour * 60 + pending * 10 + digit;
    }
    setPendingDigit(digit <= 5 ? digit : -1);
    return hour * 60 + digit;
  }

  if (uses24HourClock()) {
    if (pending >= 0 && pending * 10 + digit <= 23) {
      setPendingDigit(-1);
      return (pending * 10 + digit) * 60 + minute;
    }
    // A second digit that makes no hour starts the field again.
    setPendingDigit(digit <= 2 ? digit : -1);
    return digit * 60 + minute;
  }

  // A 12-hour clock: the typed hour keeps the current half of the day.
  const int half = hour >= 12 ? 12 : 0;
  const auto withHour12 = [&](int hour12) { return (hour12 % 12 + half) * 60 + minute; };
  if (pending >= 0 && pending * 10 + digit >= 1 && pending * 10 + digit <= 12) {
    setPendingDigit(-1);
    return withHour12(pending * 10 + digit);
  }
  if (digit == 0) {
    setPendingDigit(0);  // "0" alone is no hour: wait for "01" … "09"
    return time;
  }
  setPendingDigit(digit == 1 ? 1 : -1);
  return withHour12(digit);
}

int TimeOfDayField::typedPeriodLetter(int minuteOfDay, const QString& letter) const {
  const int time = normalized(minuteOfDay);
  if (uses24HourClock() || letter.isEmpty()) return time;
  const auto startsWith = [&](const QString& text) {
    return !text.isEmpty() && text.at(0).toCaseFolded() == letter.at(0).toCaseFolded();
  };
  const bool isPm = time >= 12 * 60;
  if (startsWith(amText()) && !startsWith(pmText())) return isPm ? time - 12 * 60 : time;
  if (startsWith(pmText()) && !startsWith(amText())) return isPm ? time : time + 12 * 60;
  return time;
}

void TimeOfDayField::endTyping() {
  m_pendingSegment = -1;
  setPendingDigit(-1);
}

void TimeOfDayField::setPendingDigit(int digit) {
  const bool wasAwaiting = awaitingDigit();
  m_pendingDigit = digit;
  if (awaitingDigit() != wasAwaiting) Q_EMIT awaitingDigitChanged();
}

}  // namespace kelvra::kit
