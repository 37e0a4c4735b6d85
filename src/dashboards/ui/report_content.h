#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "dashboards/ui/dashboard_figures.h"
#include "dashboards/ui/ranked_table_model.h"
#include "store/analytics_types.h"
#include "store/models.h"
#include "ui/kit/charts/chart_rows.h"

namespace kelvra {

// The report composite turned into the reports screen's sections on the
// worker; a grouping switch only picks another part of it.
struct ReportContent {
  PeriodSummary periodSummary;
  int appCount = 0;
  int categoryCount = 0;
  QStringList appNames;  // every loaded app, for the icon prefetch

  // The charts' bars: hours, the read-out ("1h 5m") as tooltip value.
  // Apps and categories (the first 10) are named and keyed by their stored
  // names (shown app names are applied on the main thread), categories
  // coloured by them too; days (every day of the range) are named "Mar 2"
  // and titled "Mar 2, 2026"; weekdays with data, Sunday first, read "Sun"
  // and carry the read-out above the bar as well.
  QList<kit::ChartBar> appBars;
  QList<kit::ChartBar> categoryBars;
  QList<kit::ChartBar> dayBars;
  QList<kit::ChartBar> weekdayBars;

  QList<RankedTableRowData> appRows;
  QList<RankedTableRowData> categoryRows;
  QList<RankedTableRowData> dayRows;
};

ReportContent makeReportContent(const ReportScreenData& data);

// The review composite turned into its panels and breakdowns.
struct ReviewContent {
  PeriodSummary periodSummary;
  QStringList appNames;
  std::vector<NamedSeconds> apps;        // at most 30, largest first
  std::vector<NamedSeconds> categories;  // at most 20, largest first
  QList<kit::ChartPoint> trendPoints;  // one per day: hours, "Mar 2", "Mar 2, 2026"
  QList<kit::ChartCell> heatmapCells;  // 7 × 24, seconds
  QList<RankedTableRowData> appRows;
  QList<RankedTableRowData> categoryRows;
};

ReviewContent makeReviewContent(const ReviewScreenData& data);

// The ranked rows both tables share: apps against the period's total,
// categories against the listed categories' sum.
QList<RankedTableRowData> appTableRows(const std::vector<AppUsageSummary>& apps,
                                       double periodTotalSeconds);
QList<RankedTableRowData> categoryTableRows(const std::vector<CategoryUsageSummary>& categories);

}  // namespace kelvra
