#pragma once

#include <QtQml/qqmlregistration.h>

#include <QFont>
#include <QList>
#include <QStringList>
#include <QVariant>

#include "ui/chart_geometry/bar_layout.h"
#include "ui/kit/charts/chart_element_model.h"
#include "ui/kit/charts/chart_layout.h"
#include "ui/kit/charts/chart_rows.h"
#include "ui/kit/charts/charts.h"

namespace kelvra::kit {

// The geometry of VerticalBarChart and HorizontalBarChart: bars, the value
// axis's ticks and grid lines, and the room for names, value labels and axes.
// Bars come in equal bands in list order, or (vertical, when the bars have
// positions) at their positions on domainMin...domainMax, so hours without a
// value have no bar.
class BarChartLayout : public kelvra::kit::ChartLayout {
  Q_OBJECT
  QML_ELEMENT
  // One row per bar, in order.
  Q_PROPERTY(QList<kelvra::kit::ChartBar> bars READ bars WRITE setBars NOTIFY barsChanged)
  Q_PROPERTY(double domainMin MEMBER m_domainMin NOTIFY inputsChanged)
  Q_PROPERTY(double domainMax MEMBER m_domainMax NOTIFY inputsChanged)
  Q_PROPERTY(kelvra::kit::Charts::Orientation orientation MEMBER m_orientation NOTIFY inputsChanged)
  // The value at the far edge; 0 for a rounded maximum above the data.
  Q_PROPERTY(double valueMax MEMBER m_valueMax NOTIFY inputsChanged)
  Q_PROPERTY(double minimumStep MEMBER m_minimumStep NOTIFY inputsChanged)
  Q_PROPERTY(kelvra::kit::Charts::ValueFormat valueFormat MEMBER m_valueFormat NOTIFY inputsChanged)
  Q_PROPERTY(bool valueAxisVisible MEMBER m_valueAxisVisible NOTIFY inputsChanged)
  Q_PROPERTY(double bandFill MEMBER m_bandFill NOTIFY inputsChanged)
  Q_PROPERTY(double maxThickness MEMBER m_maxThickness NOTIFY inputsChanged)
  Q_PROPERTY(QFont axisFont MEMBER m_axisFont NOTIFY inputsChanged)
  Q_PROPERTY(QFont nameFont MEMBER m_nameFont NOTIFY inputsChanged)
  Q_PROPERTY(QFont labelFont MEMBER m_labelFont NOTIFY inputsChanged)
  // Height kept free below a vertical chart for its category axis.
  Q_PROPERTY(double bottomReserve MEMBER m_bottomReserve NOTIFY inputsChanged)
  // Above this many bars (when not negative) the bars go to paintedBars, for
  // one BarChartCanvas, and `barItems` stays empty: a Repeater over it never
  // creates a delegate per bar of a year by day.
  Q_PROPERTY(int paintThreshold MEMBER m_paintThreshold NOTIFY inputsChanged)
  Q_PROPERTY(bool painted READ painted NOTIFY layoutChanged)
  Q_PROPERTY(kelvra::kit::ChartElementModel* barItems READ barItems CONSTANT)
  Q_PROPERTY(kelvra::kit::ChartElementModel* paintedBars READ paintedBars CONSTANT)
  Q_PROPERTY(kelvra::kit::ChartElementModel* ticks READ ticks CONSTANT)
  Q_PROPERTY(double axisMax READ axisMax NOTIFY layoutChanged)
  // The band axis's domain as drawn: bands are -0.5...n-0.5, so an HourAxis
  // over 24 banded bars labels their centres.
  Q_PROPERTY(double bandDomainMin READ bandDomainMin NOTIFY layoutChanged)
  Q_PROPERTY(double bandDomainMax READ bandDomainMax NOTIFY layoutChanged)
  // What the axes read off the rows: the names (labels under vertical
  // bars) and the bars' positions when placed (else empty).
  Q_PROPERTY(QList<QString> names READ names NOTIFY barsChanged)
  Q_PROPERTY(bool hasNames READ hasNames NOTIFY barsChanged)
  Q_PROPERTY(bool hasValueLabels READ hasValueLabels NOTIFY barsChanged)
  Q_PROPERTY(QList<double> positions READ positions NOTIFY barsChanged)

 public:
  explicit BarChartLayout(QObject* parent = nullptr);

  const QList<ChartBar>& bars() const { return m_bars; }
  void setBars(const QList<ChartBar>& bars);

  ChartElementModel* barItems() { return &m_barItems; }
  ChartElementModel* paintedBars() { return &m_paintedBars; }
  bool painted() const { return m_painted; }
  ChartElementModel* ticks() { return &m_ticks; }
  double axisMax() const { return m_axisMax; }
  double bandDomainMin() const { return m_layout.domainMin; }
  double bandDomainMax() const { return m_layout.domainMax; }
  QStringList names() const;
  bool hasNames() const;
  bool hasValueLabels() const;
  QList<double> positions() const;

 Q_SIGNALS:
  void barsChanged();

 protected:
  void layout() override;
  int hitTest(QPointF point) const override;
  QRectF elementRect(int index) const override;
  void highlightChanged() override;

 private:
  bool vertical() const { return m_orientation == Charts::Vertical; }
  bool isLit(int index) const;
  bool positioned() const;

  QList<ChartBar> m_bars;
  double m_domainMin = 0;
  double m_domainMax = 0;
  Charts::Orientation m_orientation = Charts::Vertical;
  double m_valueMax = 0;
  double m_minimumStep = 0;
  Charts::ValueFormat m_valueFormat = Charts::Hours;
  bool m_valueAxisVisible = true;
  double m_bandFill = 0.7;
  double m_maxThickness = 0;
  QFont m_axisFont;
  QFont m_nameFont;
  QFont m_labelFont;
  double m_bottomReserve = 0;
  int m_paintThreshold = -1;
  bool m_painted = false;

  chart::BarLayout m_layout;
  double m_axisMax = 1;
  ChartElementModel m_barItems;
  ChartElementModel m_paintedBars;
  ChartElementModel m_ticks;
};

}  // namespace kelvra::kit
