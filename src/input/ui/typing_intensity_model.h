#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "input_card_model.h"
#include "intensity_bar_chart.h"

namespace kelvra {

// Keystrokes per minute for a range of at most a day, else per hour. Counts
// only: nothing typed is involved.
class TypingIntensityModel : public kelvra::InputCardModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hourly READ hourly NOTIFY rangeShown)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY rangeShown)
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
  Q_PROPERTY(bool hasPoints READ hasPoints NOTIFY resultChanged)
  // An IntensitySeries for IntensityBarChart.
  Q_PROPERTY(QVariant series READ series NOTIFY resultChanged)
  // The date axis: texts and their times (seconds since 1970) on the
  // series' domain.
  Q_PROPERTY(QStringList axisLabels READ axisLabels NOTIFY resultChanged)
  Q_PROPERTY(QVariantList axisValues READ axisValues NOTIFY resultChanged)
  Q_PROPERTY(double domainStart READ domainStart NOTIFY resultChanged)
  Q_PROPERTY(double domainEnd READ domainEnd NOTIFY resultChanged)
  Q_PROPERTY(QString chartDescription READ chartDescription NOTIFY resultChanged)

 public:
  explicit TypingIntensityModel(QObject* parent = nullptr);

  // Hour buckets when the range is longer than a day.
  static bool usesHourlyBuckets(Date start, Date end);
  bool hourly() const;
  QString subtitle() const;
  bool hasResult() const { return m_hasResult; }
  bool hasPoints() const { return m_series && !m_series->starts.empty(); }
  QVariant series() const { return QVariant::fromValue(m_series); }
  QStringList axisLabels() const { return m_axisLabels; }
  QVariantList axisValues() const { return m_axisValues; }
  double domainStart() const { return m_series ? m_series->domainStart : 0; }
  double domainEnd() const { return m_series ? m_series->domainEnd : 1; }
  QString chartDescription() const;
  const IntensitySeries* currentSeries() const { return m_series.get(); }

  // Local hours ("12a", "3p") across a day or two, else local days ("Mar 4").
  static void axisMarks(const IntensitySeries& series, QStringList& labels, QVariantList& values);

 Q_SIGNALS:
  void rangeShown();
  void resultChanged();

 protected:
  void load() override;

 private:
  std::shared_ptr<const IntensitySeries> m_series;
  QStringList m_axisLabels;
  QVariantList m_axisValues;
  bool m_hasResult = false;
};

}  // namespace kelvra
