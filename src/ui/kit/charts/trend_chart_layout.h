#pragma once

#include <QtQml/qqmlregistration.h>

#include <QFont>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QVariant>

#include "ui/chart_geometry/trend_layout.h"
#include "ui/kit/charts/chart_element_model.h"
#include "ui/kit/charts/chart_layout.h"
#include "ui/kit/charts/charts.h"

namespace kelvra::kit {

// The geometry of TrendChart: the line and the area under it as polygons for
// QtQuick.Shapes, the points, and the value axis. Hover picks the point
// nearest along x.
class TrendChartLayout : public kelvra::kit::ChartLayout {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant values READ values WRITE setValues NOTIFY inputsChanged)
  // Where the points stand (dates in seconds, say); empty: evenly spaced.
  Q_PROPERTY(QVariant xValues READ xValues WRITE setXValues NOTIFY inputsChanged)
  Q_PROPERTY(double valueMax MEMBER m_valueMax NOTIFY inputsChanged)
  Q_PROPERTY(double minimumStep MEMBER m_minimumStep NOTIFY inputsChanged)
  Q_PROPERTY(kelvra::kit::Charts::ValueFormat valueFormat MEMBER m_valueFormat NOTIFY inputsChanged)
  Q_PROPERTY(bool valueAxisVisible MEMBER m_valueAxisVisible NOTIFY inputsChanged)
  Q_PROPERTY(QFont axisFont MEMBER m_axisFont NOTIFY inputsChanged)
  Q_PROPERTY(double bottomReserve MEMBER m_bottomReserve NOTIFY inputsChanged)
  Q_PROPERTY(double trailingInset MEMBER m_trailingInset NOTIFY inputsChanged)
  // QPolygonF in a QVariant, the form PathPolyline.path takes as it is.
  Q_PROPERTY(QVariant linePath READ linePath NOTIFY layoutChanged)
  Q_PROPERTY(QVariant areaPath READ areaPath NOTIFY layoutChanged)
  Q_PROPERTY(kelvra::kit::ChartElementModel* points READ points CONSTANT)
  Q_PROPERTY(kelvra::kit::ChartElementModel* ticks READ ticks CONSTANT)
  Q_PROPERTY(double axisMax READ axisMax NOTIFY layoutChanged)
  Q_PROPERTY(double xMin READ xMin NOTIFY layoutChanged)
  Q_PROPERTY(double xMax READ xMax NOTIFY layoutChanged)

 public:
  explicit TrendChartLayout(QObject* parent = nullptr);

  QVariant values() const { return QVariant::fromValue(m_values); }
  void setValues(const QVariant& value) {
    if (assignNumbers(m_values, value)) Q_EMIT inputsChanged();
  }
  QVariant xValues() const { return QVariant::fromValue(m_xValues); }
  void setXValues(const QVariant& value) {
    if (assignNumbers(m_xValues, value)) Q_EMIT inputsChanged();
  }

  QVariant linePath() const { return QVariant::fromValue(m_line); }
  QVariant areaPath() const { return QVariant::fromValue(m_area); }
  ChartElementModel* points() { return &m_points; }
  ChartElementModel* ticks() { return &m_ticks; }
  double axisMax() const { return m_axisMax; }
  double xMin() const { return m_xMin; }
  double xMax() const { return m_xMax; }

 protected:
  void layout() override;
  int hitTest(QPointF point) const override;
  QRectF elementRect(int index) const override;

 private:
  QList<double> m_values;
  QList<double> m_xValues;
  double m_valueMax = 0;
  double m_minimumStep = 0;
  Charts::ValueFormat m_valueFormat = Charts::Hours;
  bool m_valueAxisVisible = true;
  QFont m_axisFont;
  double m_bottomReserve = 0;
  double m_trailingInset = 4;

  chart::TrendLayout m_layout;
  QPolygonF m_line;
  QPolygonF m_area;
  double m_axisMax = 1;
  double m_xMin = 0;
  double m_xMax = 0;
  ChartElementModel m_points;
  ChartElementModel m_ticks;
};

}  // namespace kelvra::kit
