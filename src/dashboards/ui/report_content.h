#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/analytics_types.h"
#include "store/models.h"
#include "dashboards/ui/dashboard_figures.h"
#include "dashboards/ui/ranked_table_model.h"

namespace kelvra {

// A bar chart's series: hours per bar, the stored names (colours and keys)
// and the read-outs. Shown app names are applied on the main thread.
struct NamedSeries {
  QList<double> hours;
  QStringList names;
  QStringList valueTexts;  // "1h 5m"
};

// The report composite turned into the reports screen's sections on the
// worker; a grouping switch only picks another part of it.
struct ReportContent {
  PeriodSummary periodSummary;
  int appCount = 0;
  int categoryCount = 0;
  QStringList appNames;  // every loaded app, for the icon prefetch

  NamedSeries appChart;          // the first 10 apps
  NamedSeries categoryChart;     // the first 10 categories
  QList<double> dayHours;        // every day of the range
  QStringList dayLabels;         // "Mar 2"
  QStringList dayTooltipTitles;  // "Mar 2, 2026"
  QStringList dayValueTexts;
  QList<double> weekdayHours;  // weekdays with data, Sunday first
  QStringList weekdayLabels;   // "Sun" … "Sat"
  QStringList weekdayValueTexts;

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
  QList<double> trendHours;
  QStringList trendLabels;
  QStringList trendTooltipTitles;
  QStringList trendTooltipValues;
  QList<double> heatmapSeconds;  // 7 × 24
  QStringList heatmapTooltips;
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
