#include "dashboards/ui/overview_content.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantMap>
#include <algorithm>
#include <chrono>

#include "base/hour_labels.h"
#include "dashboards/ui/dashboard_chart_rows.h"
#include "dashboards/ui/dashboard_figures.h"
#include "dashboards/ui/report_content.h"

namespace kelvra {
namespace {

QDateTime localTime(Date date) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

}  // namespace

OverviewContent makeOverviewContent(const DashboardCompositeData& data,
                                    TimeGranularity granularity) {
  OverviewContent content;
  content.summary = data.summary;
  content.periodSummary = data.periodSummary;
  content.periodTotalSeconds = data.periodSummary.totalSeconds;
  content.deltaBadge = periodDeltaBadge(data.periodDelta);
  content.topApps = data.topApps;
  content.longestSession = data.longestSession;

  content.insights = data.insights;

  // Hours of the day when a day has them, else one point per day.
  content.trendIsHourly = granularity == TimeGranularity::day && !data.hourlyTrendPoints.empty();
  const std::vector<SparklinePoint>& points =
      content.trendIsHourly ? data.hourlyTrendPoints : data.sparklinePoints;
  const QLocale locale;
  std::vector<double> hours;
  hours.reserve(points.size());
  for (const SparklinePoint& point : points) {
    const QDateTime time = localTime(point.date);
    hours.push_back(point.totalSeconds / 3600);
    kit::ChartPoint row;
    row.value = point.totalSeconds / 3600;
    if (content.trendIsHourly) {
      row.label = QString::fromStdString(compactHourLabel(time.time().hour()));
      row.tooltipTitle = locale.toString(time, QStringLiteral("hAP"));
    } else {
      row.label = row.tooltipTitle = locale.toString(time, QStringLiteral("MMM d"));
    }
    row.tooltipValue = durationText(point.totalSeconds);
    content.trendPoints.append(std::move(row));
  }
  content.trendValueMax = trendYAxisMax(hours);

  std::vector<NamedSeconds> ranked;
  ranked.reserve(data.topApps.size());
  for (const AppUsageSummary& app : data.topApps) ranked.push_back({app.appName, app.totalSeconds});
  content.distribution = splitDistribution(ranked, 6);

  content.heatmapCells = heatmapChartCells(heatmapGrid(data.heatmapCells));
  content.heatmapScaleMax = std::max(data.heatmapMax, 1.0);

  content.breakdownRows = appTableRows(data.topApps, content.periodTotalSeconds);
  return content;
}

WebHistorySummary makeWebHistorySummary(const web_history::BrowsingHistoryComposite& history) {
  WebHistorySummary summary;
  for (const auto& domain : history.topDomains) summary.totalVisits += domain.visitCount;
  if (!history.topDomains.empty())
    summary.topDomain = QString::fromStdString(history.topDomains.front().domain);
  for (std::size_t i = 0; i < history.topDomains.size() && i < 5; ++i) {
    const auto& domain = history.topDomains[i];
    const double share = summary.totalVisits >= 1 ? static_cast<double>(domain.visitCount) /
                                                        static_cast<double>(summary.totalVisits)
                                                  : 0;
    summary.domains.append(
        QVariantMap{{QStringLiteral("rank"), QString::fromStdString(rankLabel(i))},
                    {QStringLiteral("domain"), QString::fromStdString(domain.domain)},
                    // With its unit: bare counts in a right-aligned column beside
                    // the hourly chart read as that chart's axis.
                    {QStringLiteral("visitsText"), domain.visitCount == 1
                                                       ? QStringLiteral("1 visit")
                                                       : QString::number(domain.visitCount) + QStringLiteral(" visits")},
                    {QStringLiteral("share"), std::clamp(share, 0.0, 1.0)}});
  }
  // Hours with visits only: the archive answers all 24, zeros included.
  std::vector<double> counts;
  for (const auto& hour : history.hourlyCounts) {
    if (hour.visitCount <= 0 || hour.hour < 0 || hour.hour > 23) continue;
    kit::ChartBar bar;
    bar.value = static_cast<double>(hour.visitCount);
    bar.position = hour.hour;
    bar.tooltipTitle = QString::fromStdString(formatHour12(hour.hour));
    bar.tooltipValue = QString::number(hour.visitCount) + QStringLiteral(" visits");
    summary.hourBars.append(std::move(bar));
    counts.push_back(static_cast<double>(hour.visitCount));
  }
  summary.hourValueMax = visitsAxisMax(counts);
  return summary;
}

}  // namespace kelvra
