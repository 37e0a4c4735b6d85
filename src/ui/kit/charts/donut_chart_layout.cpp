#include "ui/kit/charts/donut_chart_layout.h"

#include <algorithm>

namespace kelvra::kit {

DonutChartLayout::DonutChartLayout(QObject* parent) : ChartLayout(parent) {}

void DonutChartLayout::setSlices(const QList<ChartBar>& slices) {
  if (slices == m_slices) return;
  m_slices = slices;
  Q_EMIT slicesChanged();
  Q_EMIT inputsChanged();
}

QColor DonutChartLayout::explicitColor(int index) const {
  const QColor color = index >= 0 && index < m_slices.size() ? m_slices.at(index).color : QColor();
  return color.isValid() ? color : QColor(Qt::transparent);
}

void DonutChartLayout::layout() {
  m_ring = chart::donutRing({width(), height()}, m_ringFraction);
  std::vector<double> values;
  values.reserve(std::size_t(m_slices.size()));
  for (const ChartBar& slice : m_slices) values.push_back(slice.value);
  m_arcs = chart::donutArcs(values, m_gapDegrees);
  const double outer = m_ring.outerRadius();
  setPlotRect({m_ring.center.x - outer, m_ring.center.y - outer, 2 * outer, 2 * outer});

  std::vector<ChartElement> arcs;
  const int highlighted = highlightedIndex();
  for (const auto& arc : m_arcs) {
    if (arc.drawSweepDegrees <= 0) continue;  // too small to draw beside its gaps
    ChartElement e;
    e.sourceIndex = int(arc.sourceIndex);
    e.value = arc.fraction;
    // PathAngleArc counts from 3 o'clock; the slices from 12.
    e.startAngle = arc.drawStartDegrees - 90;
    e.sweepAngle = arc.drawSweepDegrees;
    e.lit = highlighted < 0 || highlighted == e.sourceIndex;
    arcs.push_back(std::move(e));
  }
  m_arcModel.setElements(std::move(arcs));
}

void DonutChartLayout::highlightChanged() {
  std::vector<ChartElement> arcs = m_arcModel.elements();
  const int highlighted = highlightedIndex();
  for (auto& arc : arcs) arc.lit = highlighted < 0 || highlighted == arc.sourceIndex;
  m_arcModel.setElements(std::move(arcs));
}

double DonutChartLayout::fraction(int index) const {
  for (const auto& arc : m_arcs) {
    if (int(arc.sourceIndex) == index) return arc.fraction;
  }
  return 0;
}

int DonutChartLayout::hitTest(QPointF point) const {
  const auto index = chart::donutSliceAt(m_arcs, m_ring, toChartPoint(point));
  return index ? int(*index) : -1;
}

QRectF DonutChartLayout::elementRect(int index) const {
  return index >= 0 ? plotRect() : QRectF();
}

}  // namespace kelvra::kit
