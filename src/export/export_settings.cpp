#include "export/export_settings.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "base/civil_date.h"
#include "export/export_format.h"

namespace kelvra {

char delimiterCharacter(CSVDelimiter delimiter) {
  switch (delimiter) {
    case CSVDelimiter::tab: return '\t';
    case CSVDelimiter::semicolon: return ';';
    case CSVDelimiter::pipe: return '|';
    case CSVDelimiter::comma: break;
  }
  return ',';
}

std::string formatTimestamp(ExportTimestampFormat format, std::chrono::system_clock::time_point date) {
  switch (format) {
    case ExportTimestampFormat::iso8601DateHour: return exportDateString(date, "yyyy-MM-dd'T'HH");
    case ExportTimestampFormat::dateOnly: return exportDateString(date, "yyyy-MM-dd");
    case ExportTimestampFormat::unixEpoch: {
      const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
      return std::to_string(static_cast<long long>(std::trunc(seconds)));
    }
    case ExportTimestampFormat::iso8601Full: break;
  }
  return exportGeneratedAtString(date);
}

namespace {

void appendDigits(std::string& out, int value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<size_t>(width));
}

struct LocalFields {
  int year, month, day, hour, minute, second;
};

LocalFields fieldsOf(std::int64_t localSeconds) {
  const std::int64_t days = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
  const auto secondOfDay = static_cast<int>(localSeconds - days * 86400);
  LocalFields fields{};
  const CivilDate date = civilFromDays(days);
  fields.year = static_cast<int>(date.year);
  fields.month = date.month;
  fields.day = date.day;
  fields.hour = secondOfDay / 3600;
  fields.minute = secondOfDay / 60 % 60;
  fields.second = secondOfDay % 60;
  return fields;
}

}  // namespace

bool ExportTimestampFormatter::cachedOffset(std::int64_t seconds, long& offset) {
  const std::int64_t hourStart = seconds >= 0 ? seconds / 3600 * 3600 : (seconds - 3599) / 3600 * 3600;
  if (hourStart != m_hourStart) {
    m_hourStart = hourStart;
    m_hourUsable = false;
    // The hour is used only when the zone keeps one offset through all of
    // it and the C library agrees with this arithmetic at its start (no
    // leap-second zones, no calendar it does not share).
    std::tm first{};
    std::tm last{};
    const auto firstTime = static_cast<std::time_t>(hourStart);
    const auto lastTime = static_cast<std::time_t>(hourStart + 3599);
    if (localtime_r(&firstTime, &first) && localtime_r(&lastTime, &last) && first.tm_gmtoff == last.tm_gmtoff) {
      const auto fields = fieldsOf(hourStart + first.tm_gmtoff);
      m_hourUsable = fields.year == first.tm_year + 1900 && fields.month == first.tm_mon + 1 &&
                     fields.day == first.tm_mday && fields.hour == first.tm_hour &&
                     fields.minute == first.tm_min && fields.second == first.tm_sec;
      m_hourOffset = first.tm_gmtoff;
    }
  }
  offset = m_hourOffset;
  return m_hourUsable;
}

void ExportTimestampFormatter::format(std::chrono::system_clock::time_point date, std::string& out) {
  out.clear();
  if (m_format == ExportTimestampFormat::unixEpoch) {
    const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::trunc(seconds))).ptr;
    out.append(digits, end);
    return;
  }
  const auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
  long offset = 0;
  const LocalFields fields = cachedOffset(seconds, offset) ? fieldsOf(seconds + offset) : LocalFields{};
  if (fields.year < 1000 || fields.year > 9999) {
    out = formatTimestamp(m_format, date);
    return;
  }
  appendDigits(out, fields.year, 4);
  out += '-';
  appendDigits(out, fields.month, 2);
  out += '-';
  appendDigits(out, fields.day, 2);
  if (m_format == ExportTimestampFormat::dateOnly) return;
  out += 'T';
  appendDigits(out, fields.hour, 2);
  if (m_format == ExportTimestampFormat::iso8601DateHour) return;
  out += ':';
  appendDigits(out, fields.minute, 2);
  out += ':';
  appendDigits(out, fields.second, 2);
  if (offset == 0) {
    out += 'Z';
    return;
  }
  const long absolute = offset < 0 ? -offset : offset;
  out += offset < 0 ? '-' : '+';
  appendDigits(out, static_cast<int>(absolute / 3600 % 100), 2);
  out += ':';
  appendDigits(out, static_cast<int>(absolute % 3600 / 60), 2);
}

}  // namespace kelvra
