#include "ui/chart_geometry/heatmap_layout.h"

#include <algorithm>
#include <cmath>

namespace kelvra::chart {

std::vector<double> heatmapIntensities(const std::vector<double>& values,
                                       std::optional<double> scaleMax, double floor) {
  double scale = 0;
  if (scaleMax) {
    scale = std::isfinite(*scaleMax) ? *scaleMax : 0;
  } else {
    for (double v : values) {
      if (std::isfinite(v)) scale = std::max(scale, v);
    }
  }
  scale = std::max(scale, floor);
  std::vector<double> intensities(values.size(), 0.0);
  if (!(scale > 0) || !std::isfinite(scale)) return intensities;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (std::isfinite(v) && v > 0) intensities[i] = std::min(v / scale, 1.0);
  }
  return intensities;
}

DenseGrid denseGrid(int rows, int columns, const std::vector<GridEntry>& entries) {
  const std::size_t count = rows > 0 && columns > 0 ? std::size_t(rows) * std::size_t(columns) : 0;
  DenseGrid grid{std::vector<double>(count, 0.0), std::vector<bool>(count, false)};
  for (const auto& entry : entries) {
    if (entry.row < 0 || entry.row >= rows || entry.column < 0 || entry.column >= columns) continue;
    const std::size_t index =
        std::size_t(entry.row) * std::size_t(columns) + std::size_t(entry.column);
    if (grid.present[index]) continue;
    grid.values[index] = entry.value;
    grid.present[index] = true;
  }
  return grid;
}

Rect GridLayout::cell(int row, int column) const {
  const double pitch = cellSize + spacing;
  return {bounds.x + column * pitch, bounds.y + row * pitch, cellSize, cellSize};
}

GridLayout layoutGrid(int rows, int columns, Size area, double spacing) {
  GridLayout grid;
  if (rows <= 0 || columns <= 0) return grid;
  grid.rows = rows;
  grid.columns = columns;
  grid.spacing = std::max(0.0, spacing);
  double size = (area.width - (columns - 1) * grid.spacing) / columns;
  if (area.height > 0) size = std::min(size, (area.height - (rows - 1) * grid.spacing) / rows);
  grid.cellSize = std::isfinite(size) ? std::max(0.0, size) : 0.0;
  const double width = columns * grid.cellSize + (columns - 1) * grid.spacing;
  const double height = rows * grid.cellSize + (rows - 1) * grid.spacing;
  grid.bounds = {std::max(0.0, (area.width - width) / 2), 0, width, height};
  return grid;
}

std::optional<std::size_t> gridCellAt(const GridLayout& grid, Point pointer) {
  if (grid.cellSize <= 0 || !grid.bounds.contains(pointer)) return std::nullopt;
  const double pitch = grid.cellSize + grid.spacing;
  const auto slot = [&](double offset, int count) {
    return std::clamp(int(std::floor((offset + grid.spacing / 2) / pitch)), 0, count - 1);
  };
  const int column = slot(pointer.x - grid.bounds.x, grid.columns);
  const int row = slot(pointer.y - grid.bounds.y, grid.rows);
  return std::size_t(row) * std::size_t(grid.columns) + std::size_t(column);
}

}  // namespace kelvra::chart
