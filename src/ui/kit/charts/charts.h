#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "ui/kit/charts/chart_rows.h"

namespace kelvra::kit {

// The chart kit's texts and enumerations for QML: Charts.compactHourLabel(9),
// Charts.Hours ...
class Charts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // How a value axis labels its ticks.
  enum ValueFormat {
    Hours,   // "%.0fh"
    Count,   // whole numbers
    Number,  // the shortest decimal
  };
  Q_ENUM(ValueFormat)

  enum Orientation { Vertical, Horizontal };
  Q_ENUM(Orientation)

  // Where an axis places one label per slot.
  enum AxisSlots {
    Bands,   // slot centres of equal bands (bars)
    Points,  // first at the leading edge, last at the trailing one (a trend)
    Values,  // at data values on a domain (hours on -0.5...23.5)
  };
  Q_ENUM(AxisSlots)

  using QObject::QObject;

  Q_INVOKABLE static QString compactHourLabel(int hour);
  Q_INVOKABLE static QString formatHour12(int hour);
  Q_INVOKABLE static QString hoursAxisLabel(double value);
  static QString valueLabel(double value, ValueFormat format);
  // Hours and counts step in whole units, so that no two ticks of an axis
  // read the same ("0h", "0h", "1h" for a short day); at least `requested`.
  static double tickStep(ValueFormat format, double requested);

  // Rows from JavaScript objects, for sample data written in QML:
  // Charts.bars([{ value: 3, name: "Mon" }, ...]). The lists come wrapped in
  // a QVariant because Qt 6.4's qmllint reads a method's list result as one
  // element; a chart's list property takes them as they are.
  Q_INVOKABLE static QVariant bars(const QVariantList& objects) {
    return QVariant::fromValue(chartBarsFrom(objects));
  }
  Q_INVOKABLE static QVariant points(const QVariantList& objects) {
    return QVariant::fromValue(chartPointsFrom(objects));
  }
  Q_INVOKABLE static QVariant cells(const QVariantList& objects) {
    return QVariant::fromValue(chartCellsFrom(objects));
  }

  // The top-left corner of a tooltip of `size` beside the pointer, inside `bounds`.
  Q_INVOKABLE static QPointF tooltipPosition(QPointF anchor, QSizeF size, QRectF bounds);
};

}  // namespace kelvra::kit
