#include "dashboards/ui/kelvra_details_view_model.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QVariantMap>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "base/hour_labels.h"
#include "dashboards/ui/dashboard_figures.h"

namespace kelvra {
namespace {

QString clockTime(Date date) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("HH:mm"));
}

}  // namespace

DetailsContent makeDetailsContent(const DetailsScreenData& data) {
  DetailsContent content;
  content.totalSessionCount = data.totalSessionCount;
  content.totalSeconds = data.totalSeconds;
  content.uniqueAppCount = data.uniqueAppCount;
  double longest = 0;
  bool any = false;
  QSet<QString> seen;
  content.rows.reserve(static_cast<qsizetype>(data.sessions.size()));
  for (const RawSession& session : data.sessions) {
    TimelineRow row;
    row.appName = QString::fromStdString(session.appName);
    row.startText = clockTime(session.startTime);
    row.endText = clockTime(session.endTime);
    row.durationText = durationText(session.durationSeconds);
    row.durationSeconds = session.durationSeconds;
    row.startSeconds = secondsSince1970(session.startTime);
    if (!any || session.durationSeconds > longest) longest = session.durationSeconds;
    any = true;
    if (!seen.contains(row.appName)) {
      seen.insert(row.appName);
      content.prefetchNames.append(row.appName);
    }
    content.rows.append(std::move(row));
  }
  content.maxSessionDuration = any ? longest : 1;
  for (const AppUsageSummary& option : data.appFilterOptions) {
    const QString name = QString::fromStdString(option.appName);
    content.appOptions.append(name);
    if (!seen.contains(name)) {
      seen.insert(name);
      content.prefetchNames.append(name);
    }
  }
  return content;
}

KelvraDetailsViewModel::KelvraDetailsViewModel(QObject* parent) : DashboardViewModel(parent) {}

KelvraDetailsViewModel::~KelvraDetailsViewModel() = default;

bool KelvraDetailsViewModel::isLoading() const {
  return !m_details || m_details->isLoading();
}

QString KelvraDetailsViewModel::screenKey() const {
  return (m_selectedApp.isEmpty() ? QStringLiteral("all") : m_selectedApp) +
         QString::number(m_sessionLimit);
}

void KelvraDetailsViewModel::load() {
  ScreenContext* screen = context();
  if (!m_details) {
    m_details = new ScreenLoadRunner(screen, NavigationDestination::details,
                                     "KelvraDetailsView.loadData", this);
    m_analytics = new ScreenLoadRunner(screen, NavigationDestination::details,
                                       "KelvraDetailsView.loadAnalytics", this);
    connect(m_details, &ScreenLoadRunner::isLoadingChanged, this,
            &KelvraDetailsViewModel::loadingChanged);
    connect(m_analytics, &ScreenLoadRunner::isLoadingChanged, this,
            &KelvraDetailsViewModel::analyticsLoadingChanged);
  }
  const FilterSnapshot snapshot = screen->filter()->snapshot();
  std::optional<std::string> app;
  if (!m_selectedApp.isEmpty()) app = m_selectedApp.toStdString();
  m_details->request(
      "",
      [snapshot, app, limit = m_sessionLimit](const ScreenEnvironment& environment) {
        if (!environment.dataService) throw std::runtime_error("No screen-time data service.");
        return makeDetailsContent(environment.dataService->fetchDetailsData(snapshot, app, limit));
      },
      [this, snapshot](LoadResult<DetailsContent> result) { applyDetails(result, snapshot); });
  Q_EMIT loadingChanged();
}

void KelvraDetailsViewModel::applyDetails(LoadResult<DetailsContent>& result,
                                          const FilterSnapshot& snapshot) {
  m_hasLoadedOnce = true;
  if (!result.ok()) {
    // The lists keep the last good load behind the error view.
    setLoadError(result.error());
    Q_EMIT contentChanged();
    return;
  }
  DetailsContent& content = result.value();
  clearLoadError();
  m_timeline.replace(std::move(content.rows));
  m_totalSessionCount = content.totalSessionCount;
  m_totalSeconds = content.totalSeconds;
  m_uniqueAppCount = content.uniqueAppCount;
  m_appOptions = std::move(content.appOptions);
  m_maxSessionDuration = content.maxSessionDuration;
  Q_EMIT contentChanged();

  loadAnalytics(snapshot);

  // A chosen app that the period no longer offers falls back to all apps.
  if (!m_selectedApp.isEmpty() && !m_appOptions.contains(m_selectedApp)) {
    m_selectedApp.clear();
    m_sessionLimit = kPageSize;
    Q_EMIT selectionChanged();
    reloadIfKeyChanged();
  }
  prefetchIcons(content.prefetchNames, 60, 20);
}

void KelvraDetailsViewModel::loadAnalytics(const FilterSnapshot& snapshot) {
  m_analyticsKey = QString::fromStdString(detailsAnalyticsKey(snapshot));
  m_analytics->request(
      "",
      [snapshot](const ScreenEnvironment& environment) {
        if (!environment.dataService) throw std::runtime_error("No screen-time data service.");
        return environment.dataService->fetchDetailsAnalytics(snapshot);
      },
      [this](LoadResult<DetailsAnalyticsData> result) {
        // A failure shows nothing: both blocks hide.
        m_contextSwitches = result.ok() ? std::move(result.value().contextSwitches)
                                        : std::vector<ContextSwitchPoint>{};
        m_transitions =
            result.ok() ? std::move(result.value().transitions) : std::vector<AppTransition>{};
        Q_EMIT analyticsChanged();
      });
}

void KelvraDetailsViewModel::choose(const QString& app) {
  const bool changed = app != m_selectedApp || m_sessionLimit != kPageSize;
  m_selectedApp = app;
  m_sessionLimit = kPageSize;
  if (!changed) return;
  Q_EMIT selectionChanged();
  reloadIfKeyChanged();
}

void KelvraDetailsViewModel::selectAllApps() {
  choose(QString());
}

void KelvraDetailsViewModel::toggleApp(const QString& appName) {
  choose(appName == m_selectedApp ? QString() : appName);
}

void KelvraDetailsViewModel::loadMore() {
  if (m_timeline.count() >= m_totalSessionCount) return;
  m_sessionLimit += kPageSize;
  reloadIfKeyChanged();
}

QString KelvraDetailsViewModel::loadMoreText() const {
  const auto label = loadMoreLabel(m_timeline.count(), m_totalSessionCount, kPageSize);
  return label ? QString::fromStdString(*label) : QString();
}

QString KelvraDetailsViewModel::totalTimeText() const {
  return durationText(m_totalSeconds);
}

QString KelvraDetailsViewModel::averageSessionText() const {
  return durationText(m_totalSessionCount > 0 ? m_totalSeconds / m_totalSessionCount : 0);
}

QVariantList KelvraDetailsViewModel::transitions() const {
  QVariantList list;
  for (std::size_t i = 0; i < m_transitions.size() && i < 8; ++i) {
    const AppTransition& transition = m_transitions[i];
    list.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(transition.id())},
                            {QStringLiteral("fromApp"), QString::fromStdString(transition.fromApp)},
                            {QStringLiteral("toApp"), QString::fromStdString(transition.toApp)},
                            {QStringLiteral("countText"),
                             QString(QString::number(transition.count) + QStringLiteral("x"))}});
  }
  return list;
}

QString KelvraDetailsViewModel::totalSwitchesText() const {
  return QString::number(summarizeContextSwitches(m_contextSwitches).totalSwitches);
}

QString KelvraDetailsViewModel::peakHourText() const {
  const auto summary = summarizeContextSwitches(m_contextSwitches);
  return QString::fromStdString(formatHour12(summary.peak ? summary.peak->hour : 0));
}

QString KelvraDetailsViewModel::peakSwitchesText() const {
  const auto summary = summarizeContextSwitches(m_contextSwitches);
  return QString::number(summary.peak ? summary.peak->switchCount : 0);
}

}  // namespace kelvra
