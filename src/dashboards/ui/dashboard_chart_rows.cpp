#include "dashboards/ui/dashboard_chart_rows.h"

namespace kelvra {

QList<kit::ChartCell> heatmapChartCells(const HeatmapGrid& grid) {
  QList<kit::ChartCell> cells;
  cells.reserve(qsizetype(grid.seconds.size()));
  for (std::size_t i = 0; i < grid.seconds.size(); ++i) {
    kit::ChartCell cell;
    cell.value = grid.seconds[i];
    if (i < grid.tooltips.size()) cell.tooltipTitle = QString::fromStdString(grid.tooltips[i]);
    cells.append(std::move(cell));
  }
  return cells;
}

QList<kit::ChartBar> distributionChartSlices(
    const Distribution& distribution, const std::function<QString(const QString&)>& shownName) {
  double ringTotal = 0;
  for (const DonutSlice& slice : donutSlices(distribution)) ringTotal += slice.value;
  QList<kit::ChartBar> slices;
  const auto add = [&](const QString& key, const QString& colorName, const QString& name,
                       double seconds) {
    kit::ChartBar slice;
    slice.value = seconds;
    slice.key = key;
    slice.colorName = colorName;
    slice.name = slice.tooltipTitle = name;
    slice.valueLabel = durationText(seconds);
    slice.tooltipValue = slice.valueLabel;
    if (ringTotal > 0 && seconds > 0) {
      slice.tooltipValue += QStringLiteral(" \u00B7 ") +
                            QString::number(seconds / ringTotal * 100, 'f', 0) +
                            QStringLiteral("%");
    }
    slices.append(std::move(slice));
  };
  // Category names go through the name rule too; names without "." stay.
  for (const NamedSeconds& item : distribution.items) {
    const QString stored = QString::fromStdString(item.name);
    add(stored, stored, shownName(stored), item.seconds);
  }
  if (distribution.otherSeconds > 0) {
    add(QStringLiteral("__other"), QStringLiteral("Other"), QStringLiteral("Other"),
        distribution.otherSeconds);
  }
  return slices;
}

}  // namespace kelvra
