#pragma once

#include <QDateTime>

#include "ui/kit/toolbar/time_range_filter.h"

namespace kelvra::kit {

// An in-memory time range around a fixed "now": what the kit gallery and the
// tests drive the toolbar with until a window's filter store is at hand.
class PreviewTimeRangeFilter : public kelvra::kit::TimeRangeFilter {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY rangeChanged)
  Q_PROPERTY(int previousCount READ previousCount NOTIFY rangeChanged)
  Q_PROPERTY(int nextCount READ nextCount NOTIFY rangeChanged)
  Q_PROPERTY(int jumpCount READ jumpCount NOTIFY rangeChanged)

 public:
  explicit PreviewTimeRangeFilter(QObject* parent = nullptr);

  QString granularity() const override { return m_granularity; }
  void setGranularity(const QString& granularity) override;
  QDateTime startDate() const override { return m_start; }
  QDateTime endDate() const override { return m_end; }
  bool isFollowingCurrent() const override { return m_following; }
  bool isAtCurrentPeriod() const override;
  QString rangeLabel() const override;

  void goToPreviousPeriod() override;
  void goToNextPeriod() override;
  void jumpToCurrentPeriod(const QString& granularity) override;

  QDateTime now() const { return m_now; }
  void setNow(const QDateTime& now);
  int previousCount() const { return m_previousCount; }
  int nextCount() const { return m_nextCount; }
  int jumpCount() const { return m_jumpCount; }

 private:
  int periodDays() const;
  QDateTime currentStart() const;

  QString m_granularity = QStringLiteral("day");
  QDateTime m_now;
  QDateTime m_start;
  QDateTime m_end;
  bool m_following = true;
  int m_previousCount = 0;
  int m_nextCount = 0;
  int m_jumpCount = 0;
};

}  // namespace kelvra::kit
