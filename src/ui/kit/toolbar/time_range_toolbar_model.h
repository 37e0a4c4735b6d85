#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/toolbar/time_range_filter.h"

namespace kelvra::kit {

// The rules of the time-range toolbar: tooltips, the enabled state of the
// next button, the emphasis of the range label and the guarded actions. The
// view only lays them out.
class TimeRangeToolbarModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::kit::TimeRangeFilter* filters READ filters WRITE setFilters NOTIFY filtersChanged)
  Q_PROPERTY(QStringList granularities READ granularities CONSTANT)
  Q_PROPERTY(QString granularity READ granularity NOTIFY stateChanged)
  Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY stateChanged)
  Q_PROPERTY(bool atCurrentPeriod READ atCurrentPeriod NOTIFY stateChanged)
  Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY stateChanged)
  Q_PROPERTY(QString previousToolTip READ previousToolTip NOTIFY stateChanged)
  Q_PROPERTY(QString nextToolTip READ nextToolTip NOTIFY stateChanged)
  Q_PROPERTY(QString rangeToolTip READ rangeToolTip NOTIFY stateChanged)

 public:
  explicit TimeRangeToolbarModel(QObject* parent = nullptr);

  TimeRangeFilter* filters() const { return m_filters; }
  void setFilters(TimeRangeFilter* filters);

  QStringList granularities() const;
  QString granularity() const;
  QString rangeLabel() const;
  bool atCurrentPeriod() const;
  bool nextEnabled() const { return m_filters && !atCurrentPeriod(); }
  QString previousToolTip() const;
  QString nextToolTip() const;
  QString rangeToolTip() const;

  // "Day", "Week", "Month", "Year"; the raw text for anything else.
  Q_INVOKABLE static QString granularityTitle(const QString& granularity);

  Q_INVOKABLE void goToPreviousPeriod();
  Q_INVOKABLE void goToNextPeriod();
  Q_INVOKABLE void jumpToCurrentPeriod();
  Q_INVOKABLE void selectGranularity(const QString& granularity);

 Q_SIGNALS:
  void filtersChanged();
  void stateChanged();

 private:
  QPointer<TimeRangeFilter> m_filters;
};

}  // namespace kelvra::kit
