#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "dashboards/ui/dashboard_figures.h"
#include "ui/kit/charts/chart_rows.h"

namespace kelvra {

// The chart rows more than one dashboard builds.

// The week by hour as heat-map cells: seconds and the read-out ("Mon 9a:
// 1h 5m", "No data") per cell, row-major.
QList<kit::ChartCell> heatmapChartCells(const HeatmapGrid& grid);

// The distribution ring's slices, one per legend row: the shown items, keyed
// and coloured by their stored name and titled by `shownName`, then the rest
// as "Other" (key "__other"). Each reads its time ("1h 5m") and, in the
// tooltip, its share of the ring ("1h 5m · 42%").
QList<kit::ChartBar> distributionChartSlices(
    const Distribution& distribution, const std::function<QString(const QString&)>& shownName);

}  // namespace kelvra
