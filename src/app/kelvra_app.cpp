#include "app/kelvra_app.h"

#include <QVariantMap>

#include <cstdio>

#include "base/build_info.h"
#include "base/clock.h"
#include "base/perf_trace.h"
#include "ui/kit/icons/app_icon_provider.h"

namespace kelvra {
namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString storedText(const PreferencesStore& preferences, const char* key) {
  return QString::fromStdString(preferences.stringValue(key).value_or(std::string()));
}

}  // namespace

KelvraApp::KelvraApp(std::shared_ptr<PreferencesStore> preferences, GlobalFilterStore* filters, ScreenEnvironment live,
                     ScreenEnvironment demo, Hooks hooks, QObject* parent)
    : QObject(parent),
      m_preferences(std::move(preferences)),
      m_filters(filters),
      m_live(std::move(live)),
      m_demo(std::move(demo)),
      m_hooks(std::move(hooks)),
      m_refresh([this] { m_filters->incrementRefreshToken(); },
                [this] { return m_hooks.isApplicationActive ? m_hooks.isApplicationActive() : true; }) {
  if (m_hooks.isMainWindowShown) m_refresh.setIsShown(m_hooks.isMainWindowShown);
  // The helper is installed for the live system only; without live services
  // (self-test, screenshots) the step says it is not available.
  OnboardingModel::HelperInstaller installHelper;
  if (m_live.installDomainBlockHelper) {
    installHelper = [install = m_live.installDomainBlockHelper](std::function<void(QString)> done) {
      install([done](const DomainBlockHelperInstallResult& result) { done(result.error); });
    };
  }
  m_onboarding = std::make_unique<OnboardingModel>(m_preferences, std::move(installHelper), m_live.windowTracking);
  connect(m_onboarding.get(), &OnboardingModel::demoRequested, this, &KelvraApp::startDemo);
  CommunityInvite::Dependencies invite;
  invite.preferences = m_preferences;
  invite.inviteUrl = buildInfo().communityInviteUrl;
  invite.open = [this](const QUrl& url) {
    if (m_screenContext && m_screenContext->urlOpener()) m_screenContext->urlOpener()->open(url);
  };
  m_invite = std::make_unique<CommunityInvite>(std::move(invite));
  connect(m_onboarding.get(), &OnboardingModel::completed, this, &KelvraApp::rootContentChanged);
  connect(m_filters, &GlobalFilterStore::granularityChanged, this, &KelvraApp::onGranularityChanged);
  connect(&m_navigation, &NavigationCoordinator::selectedDestinationChanged, this, &KelvraApp::onSelectionChanged);
  m_lastSelection = m_navigation.selected();
  m_lastVisibilityMode = storedText(*m_preferences, "appVisibilityMode");
  m_lastRefreshInterval = storedText(*m_preferences, "dataSourceRefreshInterval");
  m_lastDisplayMode = appNameDisplayMode();

  // Preferences may change on any thread; react on this one.
  m_observer = m_preferences->addObserver([this](const std::string& key) {
    QMetaObject::invokeMethod(this, [this, key] { preferenceChanged(key); }, Qt::AutoConnection);
  });
}

KelvraApp::~KelvraApp() { m_preferences->removeObserver(m_observer); }

bool KelvraApp::hasCompletedOnboarding() const {
  return m_preferences->boolValue("hasCompletedMacOnboarding").value_or(false);
}

QString KelvraApp::rootContent() const {
  if (m_isShowingDemo) return QStringLiteral("demo");
  if (!hasCompletedOnboarding()) return QStringLiteral("onboarding");
  return QStringLiteral("main");
}

std::vector<NavigationDestination> KelvraApp::visibleDestinations() const {
  const bool inputEnabled = m_preferences->boolValue("inputTrackingEnabled").value_or(false);
  const bool paddoxEnabled = environment().featureFlags.enablePaddoxIntegration &&
                             m_preferences->boolValue("PaddoxTelemetryEnabled").value_or(false);
  std::vector<NavigationDestination> visible;
  for (auto destination : allNavigationDestinations()) {
    if (destination == NavigationDestination::review) continue;
    if (destination == NavigationDestination::input && !inputEnabled) continue;
    if (destination == NavigationDestination::paddox && !paddoxEnabled) continue;
    visible.push_back(destination);
  }
  return visible;
}

QVariantList KelvraApp::visibleSections() const {
  const auto visible = visibleDestinations();
  QVariantList sections;
  for (auto sectionValue : allNavigationSections()) {
    QVariantList rows;
    for (auto destination : visible) {
      if (section(destination) != sectionValue) continue;
      rows.append(QVariantMap{{QStringLiteral("destination"), q(rawValue(destination))},
                              {QStringLiteral("title"), title(destination)},
                              {QStringLiteral("icon"), q(icon(destination))}});
    }
    if (rows.isEmpty()) continue;
    sections.append(QVariantMap{{QStringLiteral("title"), q(rawValue(sectionValue))},
                                {QStringLiteral("destinations"), rows}});
  }
  return sections;
}

NavigationDestination KelvraApp::resolved() const {
  const auto selected = m_navigation.selected().value_or(NavigationDestination::overview);
  if (m_pinnedDestination) return *m_pinnedDestination;
  for (auto destination : visibleDestinations()) {
    if (destination == selected) return selected;
  }
  return NavigationDestination::overview;
}

void KelvraApp::setIconProvider(kit::AppIconProvider* provider) {
  if (m_iconProvider) disconnect(this, nullptr, m_iconProvider, nullptr);
  m_iconProvider = provider;
  if (!m_iconProvider) return;
  m_iconProvider->setNameDisplayMode(appNameDisplayMode());
  connect(this, &KelvraApp::appNameDisplayModeChanged, m_iconProvider,
          [this] { m_iconProvider->setNameDisplayMode(appNameDisplayMode()); });
}

void KelvraApp::setScreenContext(ScreenContext* context) {
  if (m_screenContext) disconnect(this, nullptr, m_screenContext, nullptr);
  m_screenContext = context;
  if (m_screenContext) connect(this, &KelvraApp::environmentChanged, m_screenContext, &ScreenContext::environmentDidChange);
}

void KelvraApp::pinDestination(NavigationDestination destination) {
  m_pinnedDestination = destination;
  m_navigation.select(destination);
  Q_EMIT resolvedDestinationChanged();
}

QString KelvraApp::resolvedDestination() const { return q(rawValue(resolved())); }

bool KelvraApp::fillsWindow(const QString& raw) const {
  const auto destination = navigationDestinationFromRawValue(raw.toStdString());
  return destination == NavigationDestination::settings || destination == NavigationDestination::exportData;
}

QString KelvraApp::visibilityMode() const { return q(rawValue(currentAppVisibilityMode(*m_preferences))); }

void KelvraApp::setVisibilityMode(const QString& raw) {
  if (!appVisibilityModeFromRawValue(raw.toStdString())) return;
  m_preferences->setString("appVisibilityMode", raw.toStdString());
}

QVariantList KelvraApp::visibilityModes() const {
  QVariantList modes;
  for (auto mode : allAppVisibilityModes()) {
    modes.append(QVariantMap{{QStringLiteral("mode"), q(rawValue(mode))}, {QStringLiteral("title"), q(title(mode))}});
  }
  return modes;
}

QString KelvraApp::appNameDisplayMode() const { return q(rawValue(currentAppNameDisplayMode(*m_preferences))); }

void KelvraApp::rootContentShown() {
  if (m_contentShown) return;
  m_contentShown = true;
  runServicesTask();
}

void KelvraApp::runServicesTask() {
  if (m_isShowingDemo) {
    stopAppServices();
  } else {
    startAppServicesIfNeeded();
  }
}

void KelvraApp::startDemo() {
  if (m_isShowingDemo) return;
  m_isShowingDemo = true;
  Q_EMIT environmentChanged();
  Q_EMIT rootContentChanged();
  Q_EMIT sidebarChanged();
  runServicesTask();
}

void KelvraApp::exitDemo() {
  if (!m_isShowingDemo) return;
  m_isShowingDemo = false;
  m_onboarding->restart();
  Q_EMIT environmentChanged();
  Q_EMIT rootContentChanged();
  Q_EMIT sidebarChanged();
  runServicesTask();
}

void KelvraApp::selectGranularity(const QString& granularity) {
  const auto parsed = timeGranularityFromRaw(granularity.toStdString());
  if (!parsed) return;
  // The granularity handler moves to the current period when it changes;
  // an unchanged granularity still jumps.
  m_filters->setTimeGranularity(*parsed);
  m_filters->jumpToCurrentPeriod(*parsed);
}

void KelvraApp::selectDestination(const QString& raw) {
  if (auto destination = navigationDestinationFromRawValue(raw.toStdString())) m_navigation.select(destination);
}

QString KelvraApp::destinationTitle(const QString& raw) const {
  const auto destination = navigationDestinationFromRawValue(raw.toStdString());
  return destination ? title(*destination) : QString();
}

void KelvraApp::onGranularityChanged() {
  PerfTrace::log("RootSplitView granularity changed: " + rawValue(m_filters->timeGranularity()));
  m_filters->jumpToCurrentPeriod(m_filters->timeGranularity());
}

void KelvraApp::onSelectionChanged() {
  const auto selected = m_navigation.selected();
  m_navigationStartedAt = Clock::system().secondsSince1970();
  m_pendingNavigation = selected;
  PerfTrace::log("Navigation selected from=" +
                 std::string(m_lastSelection ? rawValue(*m_lastSelection) : "nil") +
                 " to=" + std::string(selected ? rawValue(*selected) : "nil"));
  m_lastSelection = selected;
  Q_EMIT resolvedDestinationChanged();
}

void KelvraApp::destinationAppeared(const QString& raw) {
  const auto destination = navigationDestinationFromRawValue(raw.toStdString());
  if (destination && m_pendingNavigation == destination && m_navigationStartedAt > 0) {
    const double elapsed = (Clock::system().secondsSince1970() - m_navigationStartedAt) * 1000.0;
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.1fms", elapsed);
    PerfTrace::log("Navigation appeared destination=" + raw.toStdString() + " " + figure);
    m_pendingNavigation.reset();
    m_navigationStartedAt = 0;
    return;
  }
  PerfTrace::log("Destination appear: " + raw.toStdString());
}

void KelvraApp::destinationDisappeared(const QString& raw) {
  PerfTrace::log("Destination disappear: " + raw.toStdString());
}

void KelvraApp::sessionRecorded() { m_refresh.sessionRecorded(); }

void KelvraApp::applicationBecameActive() {
  m_filters->refreshIfFollowingCurrent();
  m_refresh.applicationBecameActive();
}

void KelvraApp::mainWindowShown() {
  m_refresh.windowShown();
}

void KelvraApp::dayChanged() { m_filters->refreshIfFollowingCurrent(); }

void KelvraApp::terminate() { stopAppServices(); }

void KelvraApp::startAppServicesIfNeeded() {
  if (m_services.startIfNeeded()) Q_EMIT appServicesStartedChanged();
}

void KelvraApp::stopAppServices() {
  if (!m_services.isStarted()) return;
  m_services.stop();
  m_refresh.cancelAll();
  Q_EMIT appServicesStartedChanged();
}

void KelvraApp::startPeriodicDataRefresh() {
  if (!m_services.isStarted()) {
    m_refresh.cancelAll();
    return;
  }
  const auto interval = currentDataSourceRefreshInterval(*m_preferences);
  m_refresh.startPeriodicDataRefresh(seconds(interval), timerLeeway(interval));
}

void KelvraApp::preferenceChanged(const std::string& key) {
  if (key == "hasCompletedMacOnboarding") {
    Q_EMIT rootContentChanged();
  } else if (key == "inputTrackingEnabled" || key == "PaddoxTelemetryEnabled") {
    Q_EMIT sidebarChanged();
    Q_EMIT resolvedDestinationChanged();
  } else if (key == "appVisibilityMode") {
    const QString stored = storedText(*m_preferences, "appVisibilityMode");
    if (stored == m_lastVisibilityMode) return;
    m_lastVisibilityMode = stored;
    if (m_hooks.applyVisibilityMode) m_hooks.applyVisibilityMode(currentAppVisibilityMode(*m_preferences));
    Q_EMIT visibilityModeChanged();
  } else if (key == "dataSourceRefreshInterval") {
    const QString stored = storedText(*m_preferences, "dataSourceRefreshInterval");
    if (stored == m_lastRefreshInterval) return;
    m_lastRefreshInterval = stored;
    if (!m_services.isStarted()) return;  // the next start takes the new interval
    if (m_hooks.refreshIntervalChanged) m_hooks.refreshIntervalChanged();
    startPeriodicDataRefresh();
  } else if (key == "appNameDisplayMode") {
    const QString mode = appNameDisplayMode();
    if (mode == m_lastDisplayMode) return;
    m_lastDisplayMode = mode;
    Q_EMIT appNameDisplayModeChanged();
  }
}

}  // namespace kelvra
