#include "settings/ui/settings_scaffold_model.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include "base/build_info.h"
#include "base/log.h"
#include "settings/application_restart.h"
#include "settings/support_diagnostics.h"
#include "web_history/web_history_archive_store.h"

namespace kelvra::settings {
namespace {

QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

SettingsScaffoldModel::Dependencies SettingsScaffoldModel::liveDependencies() {
  Dependencies dependencies;
  dependencies.cli = CLIAccessModel::liveDependencies();
  dependencies.browsers = BrowserSettingsModel::liveDependencies();
  dependencies.browserBridge = BrowserBridgeModel::liveDependencies();
  dependencies.support = SupportModel::liveDependencies();
  dependencies.isTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  dependencies.clearArchive = [] { web_history::WebHistoryArchiveStore().clearArchive(); };
  dependencies.requestRestart = [] { return ApplicationRestart::shared().request(); };
  dependencies.quit = [] { QCoreApplication::quit(); };
  dependencies.version = buildInfo().version;
  dependencies.buildNumber = buildInfo().buildNumber;
  return dependencies;
}

SettingsScaffoldModel::SettingsScaffoldModel(QObject* parent)
    : SettingsScaffoldModel(liveDependencies(), parent) {}

SettingsScaffoldModel::SettingsScaffoldModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_dependencies(std::move(dependencies)),
      m_interface(m_dependencies.isTrayAvailable, this),
      m_cli(m_dependencies.cli, this),
      m_browsers(m_dependencies.browsers, this),
      m_browserBridge(m_dependencies.browserBridge, this),
      m_support(m_dependencies.support, this) {}

SettingsScaffoldModel::~SettingsScaffoldModel() = default;

void SettingsScaffoldModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  m_context = context;
  m_interface.setContext(context);
  m_cli.setContext(context);
  m_browsers.setContext(context);
  m_browserBridge.setContext(context);
  m_support.setContext(context);
  m_deletion.reset();
  if (m_context) {
    ScreenLoadRunner::Options options;
    options.scope = DataAccessScope::screen(NavigationDestination::settings);
    options.traceLabel = "SettingsScaffoldView.deleteWebHistoryArchive";
    options.pendingWorkOwner = m_context;
    // No environment epoch: a deletion under way always reports its end.
    m_deletion = std::make_unique<ScreenLoadRunner>(std::move(options));
    connect(m_context, &ScreenContext::environmentChanged, this, [this] {
      rebuildWindowTracking();
      Q_EMIT environmentChanged();
      Q_EMIT sectionsChanged();
      Q_EMIT activePaneChanged();
    });
    // A screenshot asks for a pane: "settings:cliAccess".
    if (auto pane = settingsPaneFromRawValue(m_context->initialPage().toStdString()))
      m_selected = *pane;
  }
  rebuildWindowTracking();
  Q_EMIT contextChanged();
  Q_EMIT environmentChanged();
  Q_EMIT sectionsChanged();
  Q_EMIT selectedPaneChanged();
  Q_EMIT activePaneChanged();
}

void SettingsScaffoldModel::rebuildWindowTracking() {
  auto control = m_context ? m_context->environment().windowTracking : nullptr;
  // QML may still hold the old one until environmentChanged reaches it.
  if (m_windowTracking) m_windowTracking.release()->deleteLater();
  m_windowTracking = std::make_unique<WindowTrackingStatus>(std::move(control));
}

void SettingsScaffoldModel::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  Q_EMIT searchTextChanged();
  Q_EMIT sectionsChanged();
}

QList<SettingsSection> SettingsScaffoldModel::sections() const {
  QList<SettingsSection> sections;
  for (const auto& section :
       filteredPaneSections(m_searchText.toStdString(), enablePaddoxIntegration())) {
    QList<SettingsPaneEntry> panes;
    for (SettingsPane pane : section.panes) panes.append({q(rawValue(pane)), q(title(pane)), q(systemImage(pane))});
    sections.append({q(rawValue(section.group)), QString::fromStdString(caption(section.group)), std::move(panes)});
  }
  return sections;
}

SettingsPane SettingsScaffoldModel::active() const {
  return activeSettingsPane(m_selected, enablePaddoxIntegration());
}

QString SettingsScaffoldModel::selectedPane() const {
  return q(rawValue(m_selected));
}
QString SettingsScaffoldModel::activePane() const {
  return q(rawValue(active()));
}
QString SettingsScaffoldModel::activeTitle() const {
  return q(title(active()));
}
QString SettingsScaffoldModel::activeSubtitle() const {
  return q(subtitle(active()));
}
QString SettingsScaffoldModel::activeSymbol() const {
  return q(systemImage(active()));
}

bool SettingsScaffoldModel::isDemo() const {
  return m_context && m_context->isDemo();
}

bool SettingsScaffoldModel::showsDemoNotice() const {
  return settings::showsDemoNotice(isDemo(), active());
}

QString SettingsScaffoldModel::demoModeNotice() const {
  return QString::fromStdString(settings::demoModeNotice(enablePaddoxIntegration()));
}

bool SettingsScaffoldModel::enablePaddoxIntegration() const {
  return m_context && m_context->environment().featureFlags.enablePaddoxIntegration;
}

QString SettingsScaffoldModel::versionLine() const {
  return QString::fromStdString(
      settings::versionLine(m_dependencies.version, m_dependencies.buildNumber));
}

void SettingsScaffoldModel::appeared() {
  m_browsers.refreshInstalledBrowsers();
  m_cli.refresh();
}

void SettingsScaffoldModel::paneAppeared(const QString& pane) {
  const auto parsed = settingsPaneFromRawValue(pane.toStdString());
  if (parsed == SettingsPane::webBrowsers) {
    m_browsers.refreshInstalledBrowsers();
    m_browserBridge.refresh();
  }
  if (parsed == SettingsPane::cliAccess) m_cli.refresh();
}

void SettingsScaffoldModel::selectPane(const QString& pane) {
  const auto parsed = settingsPaneFromRawValue(pane.toStdString());
  if (!parsed || *parsed == m_selected) return;
  const SettingsPane before = active();
  m_selected = *parsed;
  Q_EMIT selectedPaneChanged();
  if (active() != before) Q_EMIT activePaneChanged();
}

void SettingsScaffoldModel::resetToDefaults() {
  m_interface.resetToDefaults();
}

void SettingsScaffoldModel::deleteWebHistoryArchive() {
  if (m_isDeleting || !m_deletion || !m_dependencies.clearArchive) return;
  m_isDeleting = true;
  Q_EMIT deletionChanged();
  m_deletion->request(
      "delete-archive",
      [clear = m_dependencies.clearArchive] {
        clear();
        return true;
      },
      [this](LoadResult<bool> result) {
        if (result.ok()) {
          m_archiveStatus = QStringLiteral("Archive deleted.");
        } else {
          logLine("WebHistoryArchive", "Delete failed: " + result.errorMessage(),
                  LogLevel::Warning);
          m_archiveStatus =
              QStringLiteral("Delete failed: ") + QString::fromStdString(result.errorMessage());
        }
        m_isDeleting = false;
        Q_EMIT deletionChanged();
      });
}

void SettingsScaffoldModel::restartApplication() {
  const std::string refusal = m_dependencies.requestRestart
                                  ? m_dependencies.requestRestart()
                                  : std::string("kelvra could not be restarted.");
  if (!refusal.empty()) {
    logLine("Settings", refusal, LogLevel::Error);
    m_restartError = QString::fromStdString(refusal);
    Q_EMIT restartErrorChanged();
    return;
  }
  if (m_dependencies.quit) m_dependencies.quit();
}

QStringList SettingsScaffoldModel::symbolNames() {
  QStringList names;
  for (SettingsPane pane : allSettingsPanes()) names.append(q(systemImage(pane)));
  names += InterfacePreferences::symbolNames();
  names += CLIAccessModel::symbolNames();
  names += BrowserSettingsModel::symbolNames();
  return names;
}

}  // namespace kelvra::settings
