#include "ui/kit/charts/chart_element_model.h"

namespace kelvra::kit {

int ChartElementModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_elements.size());
}

QVariant ChartElementModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_elements.size())
    return {};
  const ChartElement& e = m_elements[std::size_t(index.row())];
  switch (role) {
    case ItemXRole:
      return e.rect.x();
    case ItemYRole:
      return e.rect.y();
    case ItemWidthRole:
      return e.rect.width();
    case ItemHeightRole:
      return e.rect.height();
    case SourceIndexRole:
      return e.sourceIndex;
    case ValueRole:
      return e.value;
    case StartAngleRole:
      return e.startAngle;
    case SweepAngleRole:
      return e.sweepAngle;
    case LabelRole:
      return e.label;
    case NameRole:
      return e.name;
    case ColorNameRole:
      return e.colorName;
    // Without an explicit colour: transparent, which views read as "use the
    // chart's colour" (an invalid QColor would read as opaque black).
    case ItemColorRole:
      return e.color.isValid() ? e.color : QColor(Qt::transparent);
    case BaseOpacityRole:
      return e.baseOpacity;
    case LitRole:
      return e.lit;
    default:
      return {};
  }
}

QHash<int, QByteArray> ChartElementModel::roleNames() const {
  return {
      {ItemXRole, "itemX"},
      {ItemYRole, "itemY"},
      {ItemWidthRole, "itemWidth"},
      {ItemHeightRole, "itemHeight"},
      {SourceIndexRole, "sourceIndex"},
      {ValueRole, "value"},
      {StartAngleRole, "startAngle"},
      {SweepAngleRole, "sweepAngle"},
      {LabelRole, "label"},
      {NameRole, "name"},
      {ColorNameRole, "colorName"},
      {ItemColorRole, "itemColor"},
      {BaseOpacityRole, "baseOpacity"},
      {LitRole, "lit"},
  };
}

void ChartElementModel::setElements(std::vector<ChartElement> elements) {
  const std::size_t oldCount = m_elements.size();
  const std::size_t newCount = elements.size();
  const std::size_t common = std::min(oldCount, newCount);

  // Report changed rows in contiguous runs.
  std::size_t runStart = common;
  for (std::size_t i = 0; i <= common; ++i) {
    const bool changed = i < common && !(m_elements[i] == elements[i]);
    if (changed) {
      m_elements[i] = std::move(elements[i]);
      if (runStart == common) runStart = i;
    } else if (runStart != common) {
      Q_EMIT dataChanged(index(int(runStart)), index(int(i) - 1));
      runStart = common;
    }
  }
  if (newCount > oldCount) {
    beginInsertRows({}, int(oldCount), int(newCount) - 1);
    for (std::size_t i = oldCount; i < newCount; ++i) m_elements.push_back(std::move(elements[i]));
    endInsertRows();
  } else if (newCount < oldCount) {
    beginRemoveRows({}, int(newCount), int(oldCount) - 1);
    m_elements.resize(newCount);
    endRemoveRows();
  }
  if (newCount != oldCount) Q_EMIT countChanged();
}

}  // namespace kelvra::kit
