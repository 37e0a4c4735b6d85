#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QList>
#include <QStringList>

#include "ui/chart_geometry/donut_layout.h"
#include "ui/kit/charts/chart_element_model.h"
#include "ui/kit/charts/chart_layout.h"
#include "ui/kit/charts/chart_rows.h"

namespace kelvra::kit {

// The geometry of DonutChart: one arc per slice whose value is finite and
// above 0, clockwise from the top, in the largest centred square. Indices
// (hovered, selected, arcs' sourceIndex) are those of `slices`, so a legend
// row and its slice share one.
class DonutChartLayout : public kelvra::kit::ChartLayout {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QList<kelvra::kit::ChartBar> slices READ slices WRITE setSlices NOTIFY slicesChanged)
  Q_PROPERTY(double ringFraction MEMBER m_ringFraction NOTIFY inputsChanged)
  Q_PROPERTY(double gapDegrees MEMBER m_gapDegrees NOTIFY inputsChanged)
  Q_PROPERTY(kelvra::kit::ChartElementModel* arcs READ arcs CONSTANT)
  Q_PROPERTY(double centerX READ centerX NOTIFY layoutChanged)
  Q_PROPERTY(double centerY READ centerY NOTIFY layoutChanged)
  Q_PROPERTY(double radius READ radius NOTIFY layoutChanged)
  Q_PROPERTY(double lineWidth READ lineWidth NOTIFY layoutChanged)

 public:
  explicit DonutChartLayout(QObject* parent = nullptr);

  const QList<ChartBar>& slices() const { return m_slices; }
  void setSlices(const QList<ChartBar>& slices);

  ChartElementModel* arcs() { return &m_arcModel; }
  double centerX() const { return m_ring.center.x; }
  double centerY() const { return m_ring.center.y; }
  double radius() const { return m_ring.radius; }
  double lineWidth() const { return m_ring.lineWidth; }
  // The share of the ring a value takes, 0 for one that is not drawn.
  Q_INVOKABLE double fraction(int index) const;
  // A slice's own colour; transparent when it has none.
  Q_INVOKABLE QColor explicitColor(int index) const;

 Q_SIGNALS:
  void slicesChanged();

 protected:
  void layout() override;
  int hitTest(QPointF point) const override;
  QRectF elementRect(int index) const override;
  void highlightChanged() override;

 private:
  QList<ChartBar> m_slices;
  double m_ringFraction = 0.42;
  double m_gapDegrees = 0;
  chart::DonutRing m_ring;
  std::vector<chart::DonutArc> m_arcs;
  ChartElementModel m_arcModel;
};

}  // namespace kelvra::kit
