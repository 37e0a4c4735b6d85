#include "settings/ui/browser_bridge_model.h"

#include <QCoreApplication>
#include <QUrl>

#include "platform/desktop/file_revealer.h"

namespace kelvra::settings {
namespace {

namespace fs = std::filesystem;
using platform::BrowserBridgeBrowserState;
using platform::BrowserBridgeSetup;

struct Outcome {
  std::vector<BrowserBridgeBrowserState> states;
  QString status;
};

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

BrowserBridgeModel::Dependencies BrowserBridgeModel::liveDependencies() {
  Dependencies dependencies;
  dependencies.hostExecutable = [] {
    return platform::findBrowserHostExecutable(QCoreApplication::applicationDirPath().toStdString());
  };
  dependencies.locations = [](const fs::path& host) { return BrowserBridgeSetup::liveLocations(host); };
  return dependencies;
}

BrowserBridgeModel::BrowserBridgeModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {
  if (m_dependencies.hostExecutable) m_host = m_dependencies.hostExecutable();
}

BrowserBridgeModel::~BrowserBridgeModel() = default;

void BrowserBridgeModel::setContext(ScreenContext* context) {
  m_context = context;
  m_runner.reset();
  if (!m_context) return;
  ScreenLoadRunner::Options options;
  options.scope = DataAccessScope::screen(NavigationDestination::settings);
  options.traceLabel = "SettingsScaffoldView.browserBridge";
  options.pendingWorkOwner = m_context;
  m_runner = std::make_unique<ScreenLoadRunner>(std::move(options));
}

std::set<std::string> BrowserBridgeModel::connectedBrowsers() const {
  std::set<std::string> connected;
  const auto bridge = m_context ? m_context->environment().browserBridge : nullptr;
  if (!bridge) return connected;
  for (const auto& connection : bridge->connections()) connected.insert(connection.browser);
  return connected;
}

QString BrowserBridgeModel::stateText(const BrowserBridgeBrowserState& state, bool connected) {
  if (connected) return QStringLiteral("Connected");
  switch (state.host) {
    case BrowserBridgeBrowserState::Host::installed:
      return QStringLiteral("Installed · extension not connected");
    case BrowserBridgeBrowserState::Host::outdated:
      return QStringLiteral("Names another kelvra · install again");
    case BrowserBridgeBrowserState::Host::missing:
      break;
  }
  return QStringLiteral("Bridge not installed");
}

void BrowserBridgeModel::refreshConnections() {
  auto connected = connectedBrowsers();
  if (connected == m_shownConnections) return;
  m_shownConnections = std::move(connected);
  Q_EMIT changed();
}

QList<BrowserBridgeRow> BrowserBridgeModel::rows() const {
  const auto connected = connectedBrowsers();
  QList<BrowserBridgeRow> rows;
  for (const auto& state : m_states) {
    const bool isConnected = connected.count(state.browser) > 0;
    if (!state.browserInstalled && !isConnected) continue;
    rows.append({q(state.browser), stateText(state, isConnected), isConnected});
  }
  return rows;
}

bool BrowserBridgeModel::installed() const {
  for (const auto& state : m_states) {
    if (state.host != BrowserBridgeBrowserState::Host::missing) return true;
  }
  return false;
}

QString BrowserBridgeModel::chromiumFolder() const {
  if (!m_host) return {};
  return q(platform::browserBridgeExtensionFolder(*m_host, platform::BrowserBridgeFamily::chromium).string());
}

QString BrowserBridgeModel::firefoxFolder() const {
  if (!m_host) return {};
  return q(platform::browserBridgeExtensionFolder(*m_host, platform::BrowserBridgeFamily::firefox).string());
}

void BrowserBridgeModel::refresh() { run(Action::check); }
void BrowserBridgeModel::install() { run(Action::install); }
void BrowserBridgeModel::remove() { run(Action::remove); }

void BrowserBridgeModel::run(Action action) {
  if (!m_runner || !m_host || !m_dependencies.locations) {
    m_status = m_host ? QString() : QStringLiteral("kelvra-browser-host was not found beside kelvra.");
    Q_EMIT changed();
    return;
  }
  m_busy = action != Action::check;
  Q_EMIT changed();
  const auto locations = m_dependencies.locations(*m_host);
  m_runner->request(
      "browser-bridge",
      [action, locations] {
        const BrowserBridgeSetup setup(locations);
        Outcome outcome;
        if (action == Action::install) {
          const auto written = setup.install();
          outcome.status = written.empty()
                               ? QStringLiteral("No supported browser was found for this user.")
                               : QStringLiteral("Installed for %1 browser folder(s). Now add the extension.")
                                     .arg(written.size());
        } else if (action == Action::remove) {
          const auto removed = setup.remove();
          outcome.status = QStringLiteral("Removed %1 file(s).").arg(removed.size());
        }
        outcome.states = setup.inspect();
        return outcome;
      },
      [this, action](LoadResult<Outcome> result) {
        m_busy = false;
        m_shownConnections = connectedBrowsers();
        if (result.ok()) {
          m_states = std::move(result.value().states);
          if (action != Action::check) m_status = result.value().status;
        } else {
          try {
            std::rethrow_exception(result.error());
          } catch (const std::exception& error) {
            m_status = QStringLiteral("The browser bridge could not be changed: ") + q(error.what());
          } catch (...) {
            m_status = QStringLiteral("The browser bridge could not be changed.");
          }
        }
        Q_EMIT changed();
      });
}

void BrowserBridgeModel::revealExtension(const QString& family) {
  const QString folder = family == QLatin1String("firefox") ? firefoxFolder() : chromiumFolder();
  if (folder.isEmpty() || !m_context || !m_context->fileRevealer()) return;
  m_context->fileRevealer()->reveal(QStringList{folder}, {});
}

}  // namespace kelvra::settings
