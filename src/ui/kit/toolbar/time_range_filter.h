#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kelvra::kit {

// What the time-range toolbar needs of the window's filter store: the shown
// granularity ("day", "week", "month", "year") and range, and the period
// moves. The shell's filter store implements it; tests use a fake.
class TimeRangeFilter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The window's filter store provides the time range.")
  Q_PROPERTY(QString granularity READ granularity WRITE setGranularity NOTIFY granularityChanged)
  Q_PROPERTY(QDateTime startDate READ startDate NOTIFY rangeChanged)
  Q_PROPERTY(QDateTime endDate READ endDate NOTIFY rangeChanged)
  Q_PROPERTY(bool isFollowingCurrent READ isFollowingCurrent NOTIFY rangeChanged)
  Q_PROPERTY(bool isAtCurrentPeriod READ isAtCurrentPeriod NOTIFY rangeChanged)
  Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY rangeChanged)

 public:
  using QObject::QObject;

  virtual QString granularity() const = 0;
  // Notifies only when the value really changes.
  virtual void setGranularity(const QString& granularity) = 0;
  virtual QDateTime startDate() const = 0;
  virtual QDateTime endDate() const = 0;
  virtual bool isFollowingCurrent() const = 0;
  virtual bool isAtCurrentPeriod() const = 0;
  virtual QString rangeLabel() const = 0;

  Q_INVOKABLE virtual void goToPreviousPeriod() = 0;
  Q_INVOKABLE virtual void goToNextPeriod() = 0;
  Q_INVOKABLE virtual void jumpToCurrentPeriod(const QString& granularity) = 0;

 Q_SIGNALS:
  void granularityChanged();
  void rangeChanged();
};

}  // namespace kelvra::kit
