#include "ui/kit/layout/flow_layout.h"

#include "ui/kit/layout/flow_arrangement.h"

namespace kelvra::kit {

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(double spacing) {
  if (spacing == m_spacing) return;
  m_spacing = spacing;
  Q_EMIT spacingChanged();
  polish();
}

void FlowLayout::componentComplete() {
  QQuickItem::componentComplete();
  polish();
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemChildAddedChange) {
    QQuickItem* child = value.item;
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    disconnect(value.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, value);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.width() != oldGeometry.width()) polish();
}

void FlowLayout::updatePolish() {
  std::vector<QQuickItem*> children;
  std::vector<QSizeF> sizes;
  for (QQuickItem* child : childItems()) {
    if (!child->isVisible()) continue;
    children.push_back(child);
    sizes.emplace_back(child->implicitWidth(), child->implicitHeight());
  }
  // Only a width given from outside limits the lines; our own implicit width
  // would otherwise feed back into the arrangement.
  const std::optional<double> limit = widthValid() ? std::optional<double>(width()) : std::nullopt;
  const FlowArrangement arrangement = arrangeFlow(sizes, m_spacing, limit);
  for (std::size_t i = 0; i < children.size(); ++i) {
    children[i]->setPosition(arrangement.positions[i]);
    children[i]->setSize(sizes[i]);
  }
  setImplicitSize(arrangement.size.width(), arrangement.size.height());
}

}  // namespace kelvra::kit
