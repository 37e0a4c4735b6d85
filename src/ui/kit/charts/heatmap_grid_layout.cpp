#include "ui/kit/charts/heatmap_grid_layout.h"

#include <optional>

namespace kelvra::kit {

HeatmapGridLayout::HeatmapGridLayout(QObject* parent) : ChartLayout(parent) {}

void HeatmapGridLayout::layout() {
  m_grid = chart::layoutGrid(m_rows, m_columns, {width(), height()}, m_spacing);
  setPlotRect(toQRectF(m_grid.bounds));
  const double natural =
      chart::layoutGrid(m_rows, m_columns, {width(), 0}, m_spacing).bounds.height;
  if (natural != m_naturalHeight) {
    m_naturalHeight = natural;
    Q_EMIT naturalHeightChanged();
  }

  const int count = m_grid.rows * m_grid.columns;
  std::vector<double> values(std::size_t(std::max(0, count)), 0.0);
  for (int i = 0; i < count && i < m_cells.size(); ++i) values[std::size_t(i)] = m_cells.at(i).value;
  const std::vector<double> intensities = chart::heatmapIntensities(
      values, m_scaleMax >= 0 ? std::optional<double>(m_scaleMax) : std::nullopt, m_scaleFloor);

  std::vector<ChartElement> cells;
  cells.reserve(values.size());
  for (int i = 0; i < count; ++i) {
    ChartElement e;
    e.rect = toQRectF(m_grid.cell(i / m_grid.columns, i % m_grid.columns));
    e.sourceIndex = i;
    e.value = intensities[std::size_t(i)];
    cells.push_back(std::move(e));
  }
  m_cellItems.setElements(std::move(cells));
}

int HeatmapGridLayout::hitTest(QPointF point) const {
  const auto index = chart::gridCellAt(m_grid, toChartPoint(point));
  return index ? int(*index) : -1;
}

QRectF HeatmapGridLayout::elementRect(int index) const {
  if (index < 0 || m_grid.columns <= 0 || index >= m_grid.rows * m_grid.columns) return {};
  return toQRectF(m_grid.cell(index / m_grid.columns, index % m_grid.columns));
}

}  // namespace kelvra::kit
