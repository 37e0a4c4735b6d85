#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/browser_bridge/browser_bridge_setup.h"
#include "settings/ui/settings_rows.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_load_runner.h"

namespace kelvra::settings {

// The browser bridge in the Web Browsers pane: each installed browser's
// bridge state (host manifest, extension connected), the install and remove
// actions (explicit, by the person) and the extension folders to load. The
// manifests are files: checks and changes run on a worker; the connections
// come from the running bridge.
class BrowserBridgeModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by SettingsScaffoldModel.")
  // The installed browsers, and any other one connected.
  Q_PROPERTY(QList<kelvra::settings::BrowserBridgeRow> rows READ rows NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Some browser has our host manifest: removing has something to do.
  Q_PROPERTY(bool installed READ installed NOTIFY changed)
  Q_PROPERTY(bool hostAvailable READ hostAvailable NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString chromiumFolder READ chromiumFolder NOTIFY changed)
  Q_PROPERTY(QString firefoxFolder READ firefoxFolder NOTIFY changed)

 public:
  struct Dependencies {
    // This installation's kelvra-browser-host; none: the bridge cannot be set up.
    std::function<std::optional<std::filesystem::path>()> hostExecutable;
    std::function<platform::BrowserBridgeSetup::Locations(const std::filesystem::path& host)> locations;
  };
  static Dependencies liveDependencies();

  explicit BrowserBridgeModel(Dependencies dependencies, QObject* parent = nullptr);
  ~BrowserBridgeModel() override;

  void setContext(ScreenContext* context);

  QList<BrowserBridgeRow> rows() const;
  bool busy() const { return m_busy; }
  bool installed() const;
  bool hostAvailable() const { return m_host.has_value(); }
  QString statusText() const { return m_status; }
  QString chromiumFolder() const;
  QString firefoxFolder() const;

  Q_INVOKABLE void refresh();
  // Re-reads only the running bridge's connections (no files): the pane
  // calls it while shown, so a browser that connects shows up.
  Q_INVOKABLE void refreshConnections();
  Q_INVOKABLE void install();
  Q_INVOKABLE void remove();
  // "chromium" or "firefox": shows the extension folder in the file manager.
  Q_INVOKABLE void revealExtension(const QString& family);

  // "Connected", "Extension not connected", ...
  static QString stateText(const platform::BrowserBridgeBrowserState& state, bool connected);

 Q_SIGNALS:
  void changed();

 private:
  enum class Action { check, install, remove };
  void run(Action action);
  std::set<std::string> connectedBrowsers() const;

  Dependencies m_dependencies;
  QPointer<ScreenContext> m_context;
  std::unique_ptr<ScreenLoadRunner> m_runner;
  std::optional<std::filesystem::path> m_host;
  std::vector<platform::BrowserBridgeBrowserState> m_states;
  std::set<std::string> m_shownConnections;
  bool m_busy = false;
  QString m_status;
};

}  // namespace kelvra::settings
