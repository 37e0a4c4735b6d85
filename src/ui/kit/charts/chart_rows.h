#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <limits>

namespace kelvra::kit {

// What a view model hands a chart: one value per bar, point or cell, so that
// a row's number, texts and colour can never fall out of step. In QML they
// are the value types chartBar, chartPoint and chartCell; a QList of them is
// a sequence (length, [i]) and a chart's `list<chartBar>` property.

// A bar of VerticalBarChart or HorizontalBarChart, or a slice of DonutChart.
struct ChartBar {
  Q_GADGET
  QML_VALUE_TYPE(chartBar)
  Q_PROPERTY(double value MEMBER value)
  // Where the bar stands on the chart's domain (an hour); NaN: in band order.
  Q_PROPERTY(double position MEMBER position)
  // What it stands for: the name beside a horizontal bar, the label under a
  // vertical one, a slice's legend name.
  Q_PROPERTY(QString name MEMBER name)
  // Bars with the same key light up together (two apps shown under one name).
  Q_PROPERTY(QString key MEMBER key)
  // An app or category name whose colour fills it.
  Q_PROPERTY(QString colorName MEMBER colorName)
  // Or an explicit fill; invalid for the chart's colour.
  Q_PROPERTY(QColor color MEMBER color)
  // The bar's own opacity (hours outside work at 0.5).
  Q_PROPERTY(double opacity MEMBER opacity)
  // The annotation beside or above it, a slice's legend value ("1h 5m").
  Q_PROPERTY(QString valueLabel MEMBER valueLabel)
  Q_PROPERTY(QString tooltipTitle MEMBER tooltipTitle)
  Q_PROPERTY(QString tooltipValue MEMBER tooltipValue)

 public:
  double value = 0;
  double position = std::numeric_limits<double>::quiet_NaN();
  QString name;
  QString key;
  QString colorName;
  QColor color;
  double opacity = 1;
  QString valueLabel;
  QString tooltipTitle;
  QString tooltipValue;

  // NaN matches NaN, so that handing a chart the same rows again is no change.
  friend bool operator==(const ChartBar& a, const ChartBar& b);
};

// A point of TrendChart.
struct ChartPoint {
  Q_GADGET
  QML_VALUE_TYPE(chartPoint)
  Q_PROPERTY(double value MEMBER value)
  // Where it stands along x (a date in seconds); NaN: evenly spaced.
  Q_PROPERTY(double x MEMBER x)
  // Its label on the date axis.
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString tooltipTitle MEMBER tooltipTitle)
  Q_PROPERTY(QString tooltipValue MEMBER tooltipValue)

 public:
  double value = 0;
  double x = std::numeric_limits<double>::quiet_NaN();
  QString label;
  QString tooltipTitle;
  QString tooltipValue;

  friend bool operator==(const ChartPoint& a, const ChartPoint& b);
};

// A cell of HeatmapGrid, row-major.
struct ChartCell {
  Q_GADGET
  QML_VALUE_TYPE(chartCell)
  Q_PROPERTY(double value MEMBER value)
  Q_PROPERTY(QString tooltipTitle MEMBER tooltipTitle)
  Q_PROPERTY(QString tooltipValue MEMBER tooltipValue)

 public:
  double value = 0;
  QString tooltipTitle;
  QString tooltipValue;

  friend bool operator==(const ChartCell& a, const ChartCell& b);
};

// Rows from JavaScript objects ({value: 3, name: "Mon"}), for sample data
// written in QML; a field left out (or undefined) keeps its default, a value
// that is not a number reads as NaN (drawn as nothing).
QList<ChartBar> chartBarsFrom(const QVariantList& objects);
QList<ChartPoint> chartPointsFrom(const QVariantList& objects);
QList<ChartCell> chartCellsFrom(const QVariantList& objects);

}  // namespace kelvra::kit
