#include "ui/kit/charts/chart_layout.h"

#include <QFontMetricsF>
#include <QJSValue>
#include <QSequentialIterable>
#include <algorithm>
#include <cmath>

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

double ChartLayout::lineHeight(const QFont& font) {
  return std::ceil(QFontMetricsF(font).height());
}

namespace {

QVariant unwrapped(const QVariant& value) {
  return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

}  // namespace

QList<double> toNumberList(const QVariant& value) {
  const QVariant v = unwrapped(value);
  if (v.metaType() == QMetaType::fromType<QList<double>>()) return v.value<QList<double>>();
  QList<double> numbers;
  if (!v.canConvert<QSequentialIterable>()) return numbers;
  const auto items = v.value<QSequentialIterable>();
  numbers.reserve(items.size());
  for (const QVariant& item : items) {
    bool ok = false;
    const double number = item.toDouble(&ok);
    numbers.append(ok ? number : std::nan(""));
  }
  return numbers;
}

QList<QColor> toColorList(const QVariant& value) {
  const QVariant v = unwrapped(value);
  QList<QColor> colors;
  if (!v.canConvert<QSequentialIterable>()) return colors;
  for (const QVariant& item : v.value<QSequentialIterable>()) {
    colors.append(item.canConvert<QColor>() ? item.value<QColor>() : QColor());
  }
  return colors;
}

bool assignNumbers(QList<double>& target, const QVariant& value) {
  QList<double> numbers = toNumberList(value);
  if (numbers.size() == target.size() &&
      std::equal(numbers.begin(), numbers.end(), target.begin(),
                 [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); })) {
    return false;
  }
  target = std::move(numbers);
  return true;
}

}  // namespace kelvra::kit
