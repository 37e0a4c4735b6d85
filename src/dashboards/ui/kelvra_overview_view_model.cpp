#include "dashboards/ui/kelvra_overview_view_model.h"

#include <QVariantMap>
#include <stdexcept>

#include "base/hour_labels.h"
#include "dashboards/ui/dashboard_chart_rows.h"
#include "dashboards/ui/dashboard_figures.h"
#include "web_history/browsing_history_error.h"

namespace kelvra {
namespace {

constexpr int kTopAppsLimit = 30;
constexpr int kTopAppsChartCount = 5;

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

KelvraOverviewViewModel::KelvraOverviewViewModel(QObject* parent) : DashboardViewModel(parent) {
  // The cards and the ticker name apps alike, in the display mode.
  connect(this, &DashboardViewModel::displayNamesChanged, this,
          &KelvraOverviewViewModel::refreshInsights);
}

void KelvraOverviewViewModel::refreshInsights() {
  QVariantList rows;
  for (const Insight& insight : m_content.insights) {
    const std::string text = insight.textNaming([this](const std::string& app) {
      return shownName(QString::fromStdString(app)).toStdString();
    });
    rows.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(insight.id)},
                            {QStringLiteral("icon"), QString::fromStdString(insight.icon)},
                            {QStringLiteral("text"), QString::fromStdString(text)},
                            {QStringLiteral("sentiment"), sentimentName(insight.sentiment)}});
  }
  if (rows == m_insights) return;
  m_insights = std::move(rows);
  Q_EMIT insightsChanged();
}

KelvraOverviewViewModel::~KelvraOverviewViewModel() = default;

bool KelvraOverviewViewModel::isLoading() const {
  return !m_composite || m_composite->isLoading();
}

void KelvraOverviewViewModel::load() {
  ScreenContext* screen = context();
  if (!m_composite) {
    m_composite = new ScreenLoadRunner(screen, NavigationDestination::overview,
                                       "KelvraOverviewView.loadData", this);
    m_webHistory = new ScreenLoadRunner(screen, NavigationDestination::overview,
                                        "KelvraOverviewView.loadWebHistorySummary", this);
    connect(m_composite, &ScreenLoadRunner::isLoadingChanged, this,
            &KelvraOverviewViewModel::loadingChanged);
  }
  if (!m_observingPreferences) {
    // "overview:breakdown" (a screenshot) opens the ranked table.
    if (screen->initialPage() == QLatin1String("breakdown") && !m_isDetailTableExpanded)
      toggleDetailTable();
    m_observingPreferences = true;
    for (const char* key : {"insightTickerAutoScroll", "insightTickerPauseOnHover"}) {
      screen->observePreference(key, this, [this] { Q_EMIT tickerPreferencesChanged(); });
    }
    // The ticker read its switches before the screen was set (the defaults).
    Q_EMIT tickerPreferencesChanged();
  }

  // The web card waits for this load; whatever it was doing is void. It
  // keeps its domains on screen while its badge says it is loading.
  m_webHistory->cancel();
  m_webError.clear();
  m_isWebHistoryLoading = true;
  Q_EMIT webHistoryChanged();

  const FilterSnapshot snapshot = screen->filter()->snapshot();
  m_composite->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        if (!environment.dataService) throw std::runtime_error("No screen-time data service.");
        return makeOverviewContent(
            environment.dataService->fetchDashboardComposite(snapshot, kTopAppsLimit),
            snapshot.granularity);
      },
      [this, granularity = snapshot.granularity, start = snapshot.startDate,
       end = snapshot.endDate](LoadResult<OverviewContent> result) {
        m_granularity = granularity;
        applyComposite(result, start, end);
      });
  Q_EMIT loadingChanged();
}

void KelvraOverviewViewModel::applyComposite(LoadResult<OverviewContent>& result, Date start,
                                             Date end) {
  m_hasLoadedOnce = true;
  if (result.ok()) {
    m_content = std::move(result.value());
    clearLoadError();
    m_breakdownRows.setRows(m_content.breakdownRows);
    QStringList names;
    for (const AppUsageSummary& app : m_content.topApps)
      names.append(QString::fromStdString(app.appName));
    for (const Insight& insight : m_content.insights) {
      for (const InsightAppMention& app : insight.apps) {
        const QString name = QString::fromStdString(app.appName);
        if (!names.contains(name)) names.prepend(name);
      }
    }
    prefetchIcons(names, kTopAppsLimit, 16);
    Q_EMIT contentChanged();
    Q_EMIT displayNamesChanged();
    loadWebHistory(start, end);
    return;
  }
  // Nothing of the old period stays beside the error, the web card neither.
  m_content = OverviewContent{};
  m_breakdownRows.setRows({});
  m_web = WebHistorySummary{};
  m_webError.clear();
  m_isWebHistoryLoading = false;
  setLoadError(result.error());
  Q_EMIT contentChanged();
  Q_EMIT displayNamesChanged();
  Q_EMIT webHistoryChanged();
}

void KelvraOverviewViewModel::loadWebHistory(Date start, Date end) {
  m_webHistory->requestAfter(
      m_webHistoryDelay, "",
      [start, end](const ScreenEnvironment& environment) {
        if (!environment.browsingHistoryService)
          throw std::runtime_error("No browsing-history service.");
        return makeWebHistorySummary(environment.browsingHistoryService->fetchCompositeHistory(
            web_history::BrowserSource::all, start, end, std::string(), 0, 8));
      },
      [this](LoadResult<WebHistorySummary> result) { applyWebHistory(result); });
}

void KelvraOverviewViewModel::applyWebHistory(LoadResult<WebHistorySummary>& result) {
  m_isWebHistoryLoading = false;
  if (result.ok()) {
    m_web = std::move(result.value());
    m_webError.clear();
  } else {
    m_web = WebHistorySummary{};
    m_webError = QString::fromStdString(result.errorMessage());
  }
  Q_EMIT webHistoryChanged();
}

QString KelvraOverviewViewModel::periodTotalText() const {
  return m_content.periodTotalSeconds > 0 ? durationText(m_content.periodTotalSeconds) : QString();
}

QString KelvraOverviewViewModel::totalTimeText() const {
  return durationText(m_content.periodTotalSeconds);
}

QString KelvraOverviewViewModel::dailyAverageText() const {
  return durationText(m_content.summary.averageDailySeconds);
}

QString KelvraOverviewViewModel::peakHourText() const {
  return QString::fromStdString(formatHour12(m_content.periodSummary.peakHour));
}

QString KelvraOverviewViewModel::peakHourDurationText() const {
  return durationText(m_content.periodSummary.peakHourSeconds);
}

QString KelvraOverviewViewModel::topAppText() const {
  const std::string& name = m_content.periodSummary.topAppName;
  return shownName(name.empty() ? QStringLiteral("None") : QString::fromStdString(name));
}

QString KelvraOverviewViewModel::topAppDurationText() const {
  return durationText(m_content.periodSummary.topAppSeconds);
}

bool KelvraOverviewViewModel::tickerAutoScroll() const {
  return context() ? context()->boolPreference(QStringLiteral("insightTickerAutoScroll"), true)
                   : true;
}

bool KelvraOverviewViewModel::tickerPauseOnHover() const {
  return context() ? context()->boolPreference(QStringLiteral("insightTickerPauseOnHover"), true)
                   : true;
}

QString KelvraOverviewViewModel::trendTitle() const {
  return m_granularity == TimeGranularity::day ? QStringLiteral("Hourly Trend")
                                               : QStringLiteral("Time Trend");
}

QList<kit::ChartBar> KelvraOverviewViewModel::distributionSlices() const {
  return distributionChartSlices(m_content.distribution,
                                 [this](const QString& name) { return shownName(name); });
}

QList<kit::ChartBar> KelvraOverviewViewModel::topAppBars() const {
  const double total = m_content.periodTotalSeconds;
  QList<kit::ChartBar> bars;
  for (std::size_t i = 0; i < m_content.topApps.size() && i < kTopAppsChartCount; ++i) {
    const AppUsageSummary& app = m_content.topApps[i];
    kit::ChartBar bar;
    bar.value = app.totalSeconds / 3600;
    bar.colorName = QString::fromStdString(app.appName);
    bar.name = bar.key = bar.tooltipTitle = shownName(bar.colorName);
    bar.valueLabel = durationText(app.totalSeconds);
    bar.tooltipValue =
        bar.valueLabel + QStringLiteral(" \u00B7 ") +
        QString::fromStdString(formatSharePercent(sharePercent(app.totalSeconds, total)));
    bars.append(std::move(bar));
  }
  return bars;
}

QString KelvraOverviewViewModel::webBody() const {
  if (m_isWebHistoryLoading && m_web.domains.isEmpty()) return QStringLiteral("skeleton");
  if (!m_webError.isEmpty()) return QStringLiteral("error");
  if (m_web.domains.isEmpty()) return QStringLiteral("empty");
  return QStringLiteral("content");
}

QString KelvraOverviewViewModel::webBadgeText() const {
  return m_isWebHistoryLoading ? QStringLiteral("Loading\u2026")
                               : QString::number(m_web.totalVisits) + QStringLiteral(" visits");
}

QString KelvraOverviewViewModel::breakdownSubtitle() const {
  if (!m_content.longestSession)
    return QStringLiteral("Full ranked table kept below the visualization dashboard");
  const LongestSession& longest = *m_content.longestSession;
  return QStringLiteral("Longest session: ") + shownName(QString::fromStdString(longest.appName)) +
         QStringLiteral(" \u00B7 ") + durationText(longest.durationSeconds);
}

QString KelvraOverviewViewModel::breakdownCountText() const {
  return QString::fromStdString(countLabel(m_content.topApps.size(), "apps"));
}

void KelvraOverviewViewModel::toggleDetailTable() {
  m_isDetailTableExpanded = !m_isDetailTableExpanded;
  Q_EMIT detailTableExpandedChanged();
}

}  // namespace kelvra
