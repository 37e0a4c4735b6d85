#pragma once

#include <QtQml/qqmlregistration.h>

#include <QFont>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>
#include <QVariant>

#include "ui/chart_geometry/trend_layout.h"
#include "ui/kit/charts/chart_element_model.h"
#include "ui/kit/charts/chart_layout.h"
#include "ui/kit/charts/chart_rows.h"
#include "ui/kit/charts/charts.h"

namespace kelvra::kit {

// The geometry of TrendChart: the line and the area under it as polygons for
// QtQuick.Shapes, the points, and the value axis. Hover picks the point
// nearest along x.
class TrendChartLayout : public kelvra::kit::ChartLayout {
  Q_OBJECT
  QML_ELEMENT
  // One row per point, in order. They stand at their x (dates in seconds,
  // say) when every point has one, else evenly spaced.
  Q_PROPERTY(QList<kelvra::kit::ChartPoint> points READ points WRITE setPoints NOTIFY pointsChanged)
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
  Q_PROPERTY(kelvra::kit::ChartElementModel* pointItems READ pointItems CONSTANT)
  Q_PROPERTY(kelvra::kit::ChartElementModel* ticks READ ticks CONSTANT)
  Q_PROPERTY(double axisMax READ axisMax NOTIFY layoutChanged)
  Q_PROPERTY(double xMin READ xMin NOTIFY layoutChanged)
  Q_PROPERTY(double xMax READ xMax NOTIFY layoutChanged)
  // The date axis's labels, and the points' x when they are placed (else empty).
  Q_PROPERTY(QList<QString> labels READ labels NOTIFY pointsChanged)
  Q_PROPERTY(bool hasLabels READ hasLabels NOTIFY pointsChanged)
  Q_PROPERTY(QList<double> xValues READ xValues NOTIFY pointsChanged)

 public:
  explicit TrendChartLayout(QObject* parent = nullptr);

  const QList<ChartPoint>& points() const { return m_points; }
  void setPoints(const QList<ChartPoint>& points);
  QStringList labels() const;
  bool hasLabels() const;
  QList<double> xValues() const;

  QVariant linePath() const { return QVariant::fromValue(m_line); }
  QVariant areaPath() const { return QVariant::fromValue(m_area); }
  ChartElementModel* pointItems() { return &m_pointItems; }
  ChartElementModel* ticks() { return &m_ticks; }
  double axisMax() const { return m_axisMax; }
  double xMin() const { return m_xMin; }
  double xMax() const { return m_xMax; }

 Q_SIGNALS:
  void pointsChanged();

 protected:
  void layout() override;
  int hitTest(QPointF point) const override;
  QRectF elementRect(int index) const override;

 private:
  QList<ChartPoint> m_points;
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
  ChartElementModel m_pointItems;
  ChartElementModel m_ticks;
};

}  // namespace kelvra::kit
