#include "ui/kit/text/kit_text.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvra::kit {

std::string formatDurationShort(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  constexpr double kLimit = 9.0e18;  // inside the 64-bit range after rounding
  const double rounded = std::round(std::clamp(seconds, -kLimit, kLimit));
  const auto s = static_cast<std::int64_t>(rounded);
  const std::int64_t minutes = (s % 3600) / 60;
  if (s < 3600) return std::to_string(minutes) + "m";
  return std::to_string(s / 3600) + "h " + std::to_string(minutes) + "m";
}

QString numberedSectionTitle(int number, const QString& title) {
  static const QStringList kAcronyms = {QStringLiteral("api"), QStringLiteral("cli"), QStringLiteral("csv"),
                                        QStringLiteral("json"), QStringLiteral("ui"), QStringLiteral("url")};
  QString lowered = title;
  lowered.replace(QLatin1Char('_'), QLatin1Char(' '));
  lowered = lowered.toLower();
  QStringList words;
  for (const QString& word : lowered.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (kAcronyms.contains(word)) {
      words.append(word.toUpper());
    } else {
      // Upper-case the first character, surrogate pairs included.
      const qsizetype head = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
      words.append(word.left(head).toUpper() + word.mid(head));
    }
  }
  return QString::asprintf("%02d", number) + QStringLiteral(" / ") + words.join(QLatin1Char(' '));
}

}  // namespace kelvra::kit
