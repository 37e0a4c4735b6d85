#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

#include "dashboards/ui/dashboard_figures.h"
#include "dashboards/ui/ranked_table_model.h"
#include "store/analytics_types.h"
#include "store/models.h"
#include "ui/kit/charts/chart_rows.h"
#include "web_history/browsing_history_models.h"

namespace kelvra {

// The overview's composite turned into what its sections show, on the
// worker: texts, chart series and table rows. Only app names wait for the
// main thread, where the display-name rule lives.
struct OverviewContent {
  DashboardSummary summary;
  PeriodSummary periodSummary;
  double periodTotalSeconds = 0;
  PeriodDeltaBadge deltaBadge;
  std::vector<AppUsageSummary> topApps;  // at most 30, largest first
  std::optional<LongestSession> longestSession;
  std::vector<Insight> insights;  // their apps are named on the main thread

  // Time trend: hours per point, hourly on a day with hourly points; the
  // tooltip titles read "3PM" or "Mar 2".
  bool trendIsHourly = false;
  QList<kit::ChartPoint> trendPoints;
  double trendValueMax = 1;

  // Distribution: six apps and the rest of the loaded ones.
  Distribution distribution;

  // Activity heat map, 7 × 24 row-major, in seconds.
  QList<kit::ChartCell> heatmapCells;
  double heatmapScaleMax = 1;

  QList<RankedTableRowData> breakdownRows;
};

OverviewContent makeOverviewContent(const DashboardCompositeData& data,
                                    TimeGranularity granularity);

// The web-history card's content from the browsing composite: the top
// domains (8 counted, 5 listed with their shares) and the hours with visits.
struct WebHistorySummary {
  long long totalVisits = 0;
  QString topDomain;
  QVariantList domains;  // {rank, domain, visitsText, share (0...1)}
  // Visits at their hour; tooltips "3 PM", "12 visits".
  QList<kit::ChartBar> hourBars;
  double hourValueMax = 1;
};

WebHistorySummary makeWebHistorySummary(const web_history::BrowsingHistoryComposite& history);

}  // namespace kelvra
