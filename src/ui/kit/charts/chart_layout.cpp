#include "ui/kit/charts/chart_layout.h"

#include <cmath>

#include <QFontMetricsF>

namespace kelvra::kit {

ChartLayout::ChartLayout(QObject* parent) : QObject(parent) {
  connect(this, &ChartLayout::inputsChanged, this, &ChartLayout::relayout);
  connect(this, &ChartLayout::selectedIndexChanged, this, [this] {
    if (m_complete) highlightChanged();
  });
}

void ChartLayout::componentComplete() {
  m_complete = true;
  relayout();
}

void ChartLayout::relayout() {
  if (!m_complete) return;
  layout();
  Q_EMIT layoutChanged();
  updateHover();
  const QRectF rect = m_hoveredIndex >= 0 ? elementRect(m_hoveredIndex) : QRectF();
  if (rect != m_hoveredRect) {
    m_hoveredRect = rect;
    Q_EMIT hoveredRectChanged();
  }
}

void ChartLayout::hoverAt(double x, double y) {
  m_pointer = {x, y};
  m_hasPointer = true;
  updateHover();
}

void ChartLayout::clearHover() {
  m_hasPointer = false;
  updateHover();
}

void ChartLayout::updateHover() {
  const int index = m_complete && m_hasPointer ? hitTest(m_pointer) : -1;
  if (index == m_hoveredIndex) return;
  m_hoveredIndex = index;
  m_hoveredRect = index >= 0 ? elementRect(index) : QRectF();
  highlightChanged();
  Q_EMIT hoveredIndexChanged();
  Q_EMIT hoveredRectChanged();
}

void ChartLayout::setPlotRect(const QRectF& rect) {
  if (rect == m_plotRect) return;
  m_plotRect = rect;
  Q_EMIT plotRectChanged();
}

double ChartLayout::textWidth(const QFont& font, const QString& text) {
  return text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

double ChartLayout::lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

}  // namespace kelvra::kit
