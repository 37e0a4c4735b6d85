#include "dashboards/ui/kelvra_overview_view_model.h"

#include <QVariantMap>
#include <stdexcept>

#include "base/hour_labels.h"
#include "dashboards/ui/dashboard_figures.h"
#include "web_history/browsing_history_error.h"

namespace kelvra {
namespace {

constexpr int kTopAppsLimit = 30;
constexpr int kTopAppsChartCount = 5;

}  // namespace

KelvraOverviewViewModel::KelvraOverviewViewModel(QObject* parent) : DashboardViewModel(parent) {}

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

QVariantList KelvraOverviewViewModel::distributionSlices() const {
  QVariantList slices;
  const double ringTotal = m_content.ringTotalSeconds;
  const auto entry = [&](const QString& id, const QString& colorName, const QString& label,
                         double seconds) {
    const QString time = durationText(seconds);
    QString share;
    if (ringTotal > 0 && seconds > 0)
      share = QStringLiteral(" \u00B7 ") + QString::number(seconds / ringTotal * 100, 'f', 0) +
              QStringLiteral("%");
    slices.append(QVariantMap{{QStringLiteral("id"), id},
                              {QStringLiteral("value"), seconds},
                              {QStringLiteral("colorName"), colorName},
                              {QStringLiteral("label"), label},
                              {QStringLiteral("valueLabel"), time},
                              {QStringLiteral("tooltipTitle"), label},
                              {QStringLiteral("tooltipValue"), QString(time + share)}});
  };
  for (const NamedSeconds& item : m_content.distribution.items) {
    const QString name = QString::fromStdString(item.name);
    entry(name, name, shownName(name), item.seconds);
  }
  if (m_content.distribution.otherSeconds > 0) {
    entry(QStringLiteral("__other"), QStringLiteral("Other"), QStringLiteral("Other"),
          m_content.distribution.otherSeconds);
  }
  return slices;
}

namespace {

template <typename F>
auto firstTopApps(const std::vector<AppUsageSummary>& apps, F f) {
  using T = decltype(f(apps.front()));
  QList<T> list;
  for (std::size_t i = 0; i < apps.size() && i < kTopAppsChartCount; ++i) list.append(f(apps[i]));
  return list;
}

}  // namespace

QList<double> KelvraOverviewViewModel::topAppHours() const {
  return firstTopApps(m_content.topApps,
                      [](const AppUsageSummary& app) { return app.totalSeconds / 3600; });
}

QStringList KelvraOverviewViewModel::topAppColorNames() const {
  return firstTopApps(m_content.topApps, [](const AppUsageSummary& app) {
    return QString::fromStdString(app.appName);
  });
}

QStringList KelvraOverviewViewModel::topAppNames() const {
  return firstTopApps(m_content.topApps, [this](const AppUsageSummary& app) {
    return shownName(QString::fromStdString(app.appName));
  });
}

QStringList KelvraOverviewViewModel::topAppValueLabels() const {
  return firstTopApps(m_content.topApps,
                      [](const AppUsageSummary& app) { return durationText(app.totalSeconds); });
}

QStringList KelvraOverviewViewModel::topAppTooltipValues() const {
  const double total = m_content.periodTotalSeconds;
  return firstTopApps(m_content.topApps, [total](const AppUsageSummary& app) {
    return QString(
        durationText(app.totalSeconds) + QStringLiteral(" \u00B7 ") +
        QString::fromStdString(formatSharePercent(sharePercent(app.totalSeconds, total))));
  });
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
