#include "dashboards/ui/report_content.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <chrono>

#include "dashboards/ui/dashboard_figures.h"

namespace kelvra {
namespace {

QDateTime localTime(Date date) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

template <typename Item, typename Name>
NamedSeries firstTen(const std::vector<Item>& items, Name name) {
  NamedSeries series;
  for (std::size_t i = 0; i < items.size() && i < 10; ++i) {
    series.hours.append(items[i].totalSeconds / 3600);
    series.names.append(QString::fromStdString(name(items[i])));
    series.valueTexts.append(durationText(items[i].totalSeconds));
  }
  return series;
}

// One point per day: the labels of the trend and of the By Day table.
struct DayTexts {
  QStringList shortLabels;
  QStringList mediumDates;
};

DayTexts dayTexts(const std::vector<TrendPoint>& points) {
  // One formatter for the whole build.
  const QLocale locale;
  const QString shortFormat = QStringLiteral("MMM d");
  const QString mediumFormat = QStringLiteral("MMM d, yyyy");
  DayTexts texts;
  for (const TrendPoint& point : points) {
    const QDateTime time = localTime(point.date);
    texts.shortLabels.append(locale.toString(time, shortFormat));
    texts.mediumDates.append(locale.toString(time, mediumFormat));
  }
  return texts;
}

}  // namespace

QList<RankedTableRowData> appTableRows(const std::vector<AppUsageSummary>& apps,
                                       double periodTotalSeconds) {
  QList<RankedTableRowData> rows;
  rows.reserve(static_cast<qsizetype>(apps.size()));
  for (std::size_t i = 0; i < apps.size(); ++i) {
    const double share = sharePercent(apps[i].totalSeconds, periodTotalSeconds);
    RankedTableRowData row;
    row.rank = QString::fromStdString(rankLabel(i));
    row.name = QString::fromStdString(apps[i].appName);
    row.timeText = durationText(apps[i].totalSeconds);
    row.sessionsText = QString::number(apps[i].sessionCount);
    row.shareText = QString::fromStdString(formatSharePercent(share));
    row.shareFraction = shareBarFraction(share);
    rows.append(row);
  }
  return rows;
}

QList<RankedTableRowData> categoryTableRows(const std::vector<CategoryUsageSummary>& categories) {
  double total = 0;
  for (const auto& category : categories) total += category.totalSeconds;
  QList<RankedTableRowData> rows;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    const double share = sharePercent(categories[i].totalSeconds, total);
    RankedTableRowData row;
    row.rank = QString::fromStdString(rankLabel(i));
    row.name = QString::fromStdString(categories[i].category);
    row.timeText = durationText(categories[i].totalSeconds);
    row.shareText = QString::fromStdString(formatSharePercent(share));
    row.shareFraction = shareBarFraction(share);
    rows.append(row);
  }
  return rows;
}

ReportContent makeReportContent(const ReportScreenData& data) {
  ReportContent content;
  content.periodSummary = data.periodSummary;
  content.appCount = static_cast<int>(data.topApps.size());
  content.categoryCount = static_cast<int>(data.topCategories.size());
  for (const auto& app : data.topApps) content.appNames.append(QString::fromStdString(app.appName));
  content.appChart = firstTen(data.topApps, [](const AppUsageSummary& app) { return app.appName; });
  content.categoryChart =
      firstTen(data.topCategories, [](const CategoryUsageSummary& c) { return c.category; });

  const DayTexts days = dayTexts(data.trendPoints);
  content.dayLabels = days.shortLabels;
  content.dayTooltipTitles = days.mediumDates;
  for (std::size_t i = 0; i < data.trendPoints.size(); ++i) {
    const TrendPoint& point = data.trendPoints[i];
    content.dayHours.append(point.totalSeconds / 3600);
    content.dayValueTexts.append(durationText(point.totalSeconds));
    RankedTableRowData row;
    row.dateText = days.mediumDates[static_cast<qsizetype>(i)];
    row.timeText = durationText(point.totalSeconds);
    content.dayRows.append(row);
  }

  for (const WeekdayAverage& average : data.weekdayAverages) {
    const std::string label = weekdayShortLabel(average.weekday);
    if (label.empty()) continue;  // a weekday outside 0...6 has no bar
    content.weekdayHours.append(average.averageSeconds / 3600);
    content.weekdayLabels.append(QString::fromStdString(label));
    content.weekdayValueTexts.append(durationText(average.averageSeconds));
  }

  content.appRows = appTableRows(data.topApps, data.periodSummary.totalSeconds);
  content.categoryRows = categoryTableRows(data.topCategories);
  return content;
}

ReviewContent makeReviewContent(const ReviewScreenData& data) {
  ReviewContent content;
  content.periodSummary = data.periodSummary;
  for (const auto& app : data.topApps) {
    content.appNames.append(QString::fromStdString(app.appName));
    content.apps.push_back({app.appName, app.totalSeconds});
  }
  for (const auto& category : data.topCategories)
    content.categories.push_back({category.category, category.totalSeconds});

  const DayTexts days = dayTexts(data.trendPoints);
  content.trendLabels = days.shortLabels;
  content.trendTooltipTitles = days.mediumDates;
  for (const TrendPoint& point : data.trendPoints) {
    content.trendHours.append(point.totalSeconds / 3600);
    content.trendTooltipValues.append(durationText(point.totalSeconds));
  }

  const HeatmapGrid grid = heatmapGrid(data.heatmapCells);
  content.heatmapSeconds = QList<double>(grid.seconds.begin(), grid.seconds.end());
  for (const std::string& tip : grid.tooltips)
    content.heatmapTooltips.append(QString::fromStdString(tip));

  content.appRows = appTableRows(data.topApps, data.periodSummary.totalSeconds);
  content.categoryRows = categoryTableRows(data.topCategories);
  return content;
}

}  // namespace kelvra
