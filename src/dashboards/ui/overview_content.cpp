#include "dashboards/ui/overview_content.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantMap>
#include <algorithm>
#include <chrono>

#include "base/hour_labels.h"
#include "dashboards/ui/dashboard_figures.h"
#include "dashboards/ui/report_content.h"

namespace kelvra {
namespace {

QDateTime localTime(Date date) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

QString sentimentName(InsightSentiment sentiment) {
  switch (sentiment) {
    case InsightSentiment::positive:
      return QStringLiteral("positive");
    case InsightSentiment::negative:
      return QStringLiteral("negative");
    case InsightSentiment::neutral:
      break;
  }
  return QStringLiteral("neutral");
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

  for (const Insight& insight : data.insights) {
    content.insights.append(
        QVariantMap{{QStringLiteral("id"), QString::fromStdString(insight.id)},
                    {QStringLiteral("icon"), QString::fromStdString(insight.icon)},
                    {QStringLiteral("text"), QString::fromStdString(insight.text)},
                    {QStringLiteral("sentiment"), sentimentName(insight.sentiment)}});
  }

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
    content.trendHours.append(point.totalSeconds / 3600);
    if (content.trendIsHourly) {
      content.trendXLabels.append(QString::fromStdString(compactHourLabel(time.time().hour())));
      content.trendTooltipTitles.append(locale.toString(time, QStringLiteral("hAP")));
    } else {
      const QString day = locale.toString(time, QStringLiteral("MMM d"));
      content.trendXLabels.append(day);
      content.trendTooltipTitles.append(day);
    }
    content.trendTooltipValues.append(durationText(point.totalSeconds));
  }
  content.trendValueMax = trendYAxisMax(hours);

  std::vector<NamedSeconds> ranked;
  ranked.reserve(data.topApps.size());
  for (const AppUsageSummary& app : data.topApps) ranked.push_back({app.appName, app.totalSeconds});
  content.distribution = splitDistribution(ranked, 6);
  for (const DonutSlice& slice : donutSlices(content.distribution))
    content.ringTotalSeconds += slice.value;

  const HeatmapGrid grid = heatmapGrid(data.heatmapCells);
  content.heatmapSeconds = QList<double>(grid.seconds.begin(), grid.seconds.end());
  for (const std::string& tip : grid.tooltips)
    content.heatmapTooltips.append(QString::fromStdString(tip));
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
                    {QStringLiteral("visitsText"), QString::number(domain.visitCount)},
                    {QStringLiteral("share"), std::clamp(share, 0.0, 1.0)}});
  }
  // Hours with visits only: the archive answers all 24, zeros included.
  std::vector<double> counts;
  for (const auto& hour : history.hourlyCounts) {
    if (hour.visitCount <= 0 || hour.hour < 0 || hour.hour > 23) continue;
    summary.hourPositions.append(hour.hour);
    summary.hourCounts.append(static_cast<double>(hour.visitCount));
    counts.push_back(static_cast<double>(hour.visitCount));
    summary.hourTooltipTitles.append(QString::fromStdString(formatHour12(hour.hour)));
    summary.hourTooltipValues.append(QString::number(hour.visitCount) + QStringLiteral(" visits"));
  }
  summary.hourValueMax = visitsAxisMax(counts);
  return summary;
}

}  // namespace kelvra
