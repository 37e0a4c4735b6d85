#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>
#include <functional>
#include <memory>

#include "settings/settings_pane.h"
#include "settings/ui/browser_bridge_model.h"
#include "settings/ui/browser_settings_model.h"
#include "settings/ui/cli_access_model.h"
#include "settings/ui/interface_preferences.h"
#include "settings/ui/support_model.h"
#include "tracking/window_tracking_status.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra::settings {

// The settings screen: the sidebar's search and sections, the selected and
// active pane, the demo rule, "Reset to Defaults", the refreshes run each
// time the screen appears, the web-history archive's deletion and the
// restart. It owns the state the panes share (interface preferences, the
// command-line link, the browsers, support); the panes are views over it.
// Each visit builds a fresh screen and so a fresh model. Main thread.
class SettingsScaffoldModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  // The sidebar's groups and panes the search leaves.
  Q_PROPERTY(QList<kelvra::settings::SettingsSection> sections READ sections NOTIFY sectionsChanged)
  Q_PROPERTY(QString selectedPane READ selectedPane NOTIFY selectedPaneChanged)
  Q_PROPERTY(QString activePane READ activePane NOTIFY activePaneChanged)
  Q_PROPERTY(QString activeTitle READ activeTitle NOTIFY activePaneChanged)
  Q_PROPERTY(QString activeSubtitle READ activeSubtitle NOTIFY activePaneChanged)
  Q_PROPERTY(QString activeSymbol READ activeSymbol NOTIFY activePaneChanged)
  Q_PROPERTY(bool isDemo READ isDemo NOTIFY environmentChanged)
  Q_PROPERTY(bool showsDemoNotice READ showsDemoNotice NOTIFY activePaneChanged)
  Q_PROPERTY(QString demoModeNotice READ demoModeNotice CONSTANT)
  Q_PROPERTY(bool enablePaddoxIntegration READ enablePaddoxIntegration NOTIFY environmentChanged)
  Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
  Q_PROPERTY(
      bool isDeletingWebHistoryArchive READ isDeletingWebHistoryArchive NOTIFY deletionChanged)
  Q_PROPERTY(QString webHistoryArchiveStatus READ webHistoryArchiveStatus NOTIFY deletionChanged)
  Q_PROPERTY(QString restartError READ restartError NOTIFY restartErrorChanged)
  Q_PROPERTY(kelvra::settings::InterfacePreferences* interfacePreferences READ interfacePreferences
                 CONSTANT)
  Q_PROPERTY(kelvra::settings::CLIAccessModel* cliAccess READ cliAccess CONSTANT)
  Q_PROPERTY(kelvra::settings::BrowserSettingsModel* browsers READ browsers CONSTANT)
  Q_PROPERTY(kelvra::settings::BrowserBridgeModel* browserBridge READ browserBridge CONSTANT)
  Q_PROPERTY(kelvra::settings::SupportModel* support READ support CONSTANT)
  // How the front window is seen on this session (a WindowTrackingStatus);
  // `known` is false in the demo.
  Q_PROPERTY(QObject* windowTracking READ windowTracking NOTIFY environmentChanged)

 public:
  struct Dependencies {
    CLIAccessModel::Dependencies cli;
    BrowserSettingsModel::Dependencies browsers;
    BrowserBridgeModel::Dependencies browserBridge;
    SupportModel::Dependencies support;
    std::function<bool()> isTrayAvailable;
    // Empties the web-history archive; runs on a worker and throws on
    // failure (the text is shown).
    std::function<void()> clearArchive;
    // "" once a restart is set; otherwise the sentence to show.
    std::function<std::string()> requestRestart;
    // Leaves through the application's one shutdown path.
    std::function<void()> quit;
    std::string version;
    std::string buildNumber;
  };
  static Dependencies liveDependencies();

  // The live pieces; QML creates the model this way.
  explicit SettingsScaffoldModel(QObject* parent = nullptr);
  explicit SettingsScaffoldModel(Dependencies dependencies, QObject* parent = nullptr);
  ~SettingsScaffoldModel() override;

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);

  QString searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  QList<SettingsSection> sections() const;
  QString selectedPane() const;
  QString activePane() const;
  QString activeTitle() const;
  QString activeSubtitle() const;
  QString activeSymbol() const;
  bool isDemo() const;
  bool showsDemoNotice() const;
  QString demoModeNotice() const;
  bool enablePaddoxIntegration() const;
  QString versionLine() const;
  bool isDeletingWebHistoryArchive() const { return m_isDeleting; }
  QString webHistoryArchiveStatus() const { return m_archiveStatus; }
  QString restartError() const { return m_restartError; }

  InterfacePreferences* interfacePreferences() { return &m_interface; }
  CLIAccessModel* cliAccess() { return &m_cli; }
  BrowserSettingsModel* browsers() { return &m_browsers; }
  BrowserBridgeModel* browserBridge() { return &m_browserBridge; }
  SupportModel* support() { return &m_support; }
  QObject* windowTracking() const { return m_windowTracking.get(); }

  // The screen came into view: the installed browsers and the link status
  // are read again (in the demo too: they are the machine's).
  Q_INVOKABLE void appeared();
  // A pane's content came into view: its own refresh.
  Q_INVOKABLE void paneAppeared(const QString& pane);
  // Unknown raw values are ignored; a search never changes the selection.
  Q_INVOKABLE void selectPane(const QString& pane);
  // Writes the seven interface preferences, without confirmation; also in
  // the demo, where it touches only what the Appearance pane can change.
  Q_INVOKABLE void resetToDefaults();
  // Only after the user confirmed. The flag is cleared on both paths.
  Q_INVOKABLE void deleteWebHistoryArchive();
  Q_INVOKABLE void restartApplication();

  static QStringList symbolNames();

 Q_SIGNALS:
  void contextChanged();
  void searchTextChanged();
  void sectionsChanged();
  void selectedPaneChanged();
  void activePaneChanged();
  void environmentChanged();
  void deletionChanged();
  void restartErrorChanged();

 private:
  SettingsPane active() const;
  void rebuildWindowTracking();

  Dependencies m_dependencies;
  QPointer<ScreenContext> m_context;
  InterfacePreferences m_interface;
  CLIAccessModel m_cli;
  BrowserSettingsModel m_browsers;
  BrowserBridgeModel m_browserBridge;
  SupportModel m_support;
  std::unique_ptr<WindowTrackingStatus> m_windowTracking;
  std::unique_ptr<ScreenLoadRunner> m_deletion;
  QString m_searchText;
  SettingsPane m_selected = SettingsPane::appearance;
  bool m_isDeleting = false;
  QString m_archiveStatus;
  QString m_restartError;
};

}  // namespace kelvra::settings
