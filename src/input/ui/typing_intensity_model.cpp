#include "typing_intensity_model.h"

#include <QDateTime>
#include <QLocale>
#include <chrono>
#include <cmath>

#include "base/hour_labels.h"
#include "store/screen_time_data_error.h"

namespace kelvra {
namespace {

constexpr double kDaySeconds = 86400;
// Up to this long the axis names hours, beyond it days.
constexpr double kHourMarksUpTo = 2 * kDaySeconds;

}  // namespace

TypingIntensityModel::TypingIntensityModel(QObject* parent)
    : InputCardModel("TypingIntensityTimelineView.load", parent) {}

bool TypingIntensityModel::hourly() const {
  // The shown bars decide, so the subtitle always names their bucket.
  if (m_series) return m_series->bucketSeconds > 60;
  return usesHourlyBuckets(rangeStart(), rangeEnd());
}

bool TypingIntensityModel::usesHourlyBuckets(Date start, Date end) {
  return std::chrono::duration<double>(end - start).count() > kDaySeconds;
}

QString TypingIntensityModel::subtitle() const {
  return QStringLiteral("Keystrokes per ") +
         (hourly() ? QStringLiteral("hour") : QStringLiteral("minute")) +
         QStringLiteral(" in this range. Counts only — no characters.");
}

QString TypingIntensityModel::chartDescription() const {
  if (!m_series || m_series->starts.empty()) return {};
  return QStringLiteral("%1 %2 with keystrokes, at most %3 keystrokes")
      .arg(m_series->starts.size())
      .arg(m_series->bucketSeconds > 60 ? QStringLiteral("hours") : QStringLiteral("minutes"))
      .arg(m_series->maxCount);
}

void TypingIntensityModel::axisMarks(const IntensitySeries& series, QStringList& labels,
                                     QVariantList& values) {
  labels.clear();
  values.clear();
  const double span = series.domainEnd - series.domainStart;
  const QLocale english(QLocale::English);
  QDateTime mark =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::ceil(series.domainStart)));
  if (span <= kHourMarksUpTo) {
    // Every local hour; the axis thins them so none touch.
    mark = QDateTime(mark.date(), QTime(mark.time().hour(), 0));
    if (mark.toSecsSinceEpoch() < series.domainStart) mark = mark.addSecs(3600);
    for (; mark.toSecsSinceEpoch() <= series.domainEnd; mark = mark.addSecs(3600)) {
      labels.append(QString::fromStdString(compactHourLabel(mark.time().hour())));
      values.append(static_cast<double>(mark.toSecsSinceEpoch()));
    }
    return;
  }
  mark = mark.date().startOfDay();
  if (mark.toSecsSinceEpoch() < series.domainStart) mark = mark.date().addDays(1).startOfDay();
  for (; mark.isValid() && mark.toSecsSinceEpoch() <= series.domainEnd;
       mark = mark.date().addDays(1).startOfDay()) {
    labels.append(english.toString(mark.date(), QStringLiteral("MMM d")));
    values.append(static_cast<double>(mark.toSecsSinceEpoch()));
  }
}

void TypingIntensityModel::load() {
  if (!loadingForRefresh()) setErrorMessage({});
  const Date from = rangeStart();
  const Date to = rangeEnd();
  const bool hourly = usesHourlyBuckets(from, to);
  Q_EMIT rangeShown();
  runner()->request(
      hourly ? "hourly" : "per minute",
      [from, to, hourly](const ScreenEnvironment& environment) {
        auto points = environment.dataService->fetchTypingIntensity(from, to, hourly);
        return std::make_shared<const IntensitySeries>(
            IntensitySeries::make(points, from, to, hourly));
      },
      [this](LoadResult<std::shared_ptr<const IntensitySeries>> loaded) {
        if (loaded.ok()) {
          setErrorMessage({});
          m_series = std::move(loaded.value());
          axisMarks(*m_series, m_axisLabels, m_axisValues);
        } else {
          setErrorMessage(QString::fromStdString(dataLoadErrorMessage(loaded.error())));
        }
        m_hasResult = true;
        Q_EMIT resultChanged();
        Q_EMIT rangeShown();
      });
}

}  // namespace kelvra
