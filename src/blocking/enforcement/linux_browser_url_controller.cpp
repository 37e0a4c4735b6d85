#include "blocking/enforcement/linux_browser_url_controller.h"

#include <algorithm>
#include <cerrno>

#include "platform/browser_bridge/browser_bridge_server.h"

namespace kelvra {
namespace {

using platform::BrowserBridgeBrowserState;
using State = BrowserTabScriptingSupport::State;

constexpr const char* kDomain = "BrowserPathBlockEnforcer";
// The extension's error texts are outside text: kept short.
constexpr std::size_t kMaxErrorText = 300;

int codeOf(platform::BrowserBridgeError::Kind kind) {
  switch (kind) {
    case platform::BrowserBridgeError::Kind::timedOut:
      return ETIMEDOUT;
    case platform::BrowserBridgeError::Kind::disconnected:
      return ENOTCONN;
    case platform::BrowserBridgeError::Kind::refused:
      return EINVAL;
  }
  return EIO;
}

}  // namespace

LinuxBrowserURLController::LinuxBrowserURLController(
    std::shared_ptr<platform::BrowserBridge> bridge, FrontApplicationProvider front,
    SetupInspector setup, std::function<double()> now)
    : m_bridge(std::move(bridge)),
      m_front(std::move(front)),
      m_setup(std::move(setup)),
      m_now(std::move(now)) {
  m_bridgeHandler = m_bridge->addChangeHandler([this] { notifyChanged(); });
}

LinuxBrowserURLController::~LinuxBrowserURLController() {
  m_bridge->removeChangeHandler(m_bridgeHandler);
}

std::optional<platform::BrowserBridgeConnection> LinuxBrowserURLController::connectionFor(
    const std::string& appName, std::int32_t process) const {
  std::optional<std::uint64_t> current;
  {
    std::lock_guard lock(m_mutex);
    current = m_current;
  }
  std::optional<platform::BrowserBridgeConnection> chosen;
  int rank = 0;
  for (auto& connection : m_bridge->connections()) {
    if (connection.browser != appName) continue;
    // The browser process that owns the front window, else the connection
    // this pass started with, else a focused one, else the first.
    const int score = process != 0 && connection.browserProcess == process ? 4
                      : current && connection.id == *current               ? 3
                      : connection.focused                                 ? 2
                                                                           : 1;
    if (score > rank) {
      rank = score;
      chosen = std::move(connection);
    }
  }
  return chosen;
}

std::optional<BrowserPathBlockContext> LinuxBrowserURLController::frontmostBrowserContext() {
  const auto front = m_front ? m_front() : std::nullopt;
  if (!front || !front->identifier) return std::nullopt;
  auto context =
      BrowserPathBlockContext::from(*front->identifier, front->name.value_or(*front->identifier),
                                    front->processIdentifier.value_or(0));
  if (!context) return std::nullopt;
  {
    std::lock_guard lock(m_mutex);
    m_current.reset();
  }
  const auto connection = connectionFor(context->appName, context->processIdentifier);
  if (!connection) return std::nullopt;
  {
    std::lock_guard lock(m_mutex);
    m_current = connection->id;
  }
  if (context->processIdentifier == 0) context->processIdentifier = connection->browserProcess;
  return context;
}

nlohmann::json LinuxBrowserURLController::ask(const platform::BrowserBridgeConnection& connection,
                                              nlohmann::json request, double timeout) const {
  nlohmann::json reply;
  try {
    reply = m_bridge->request(connection.id, std::move(request), timeout);
  } catch (const platform::BrowserBridgeError& error) {
    throw BrowserScriptingError(kDomain, codeOf(error.kind()), error.what());
  }
  if (reply.value("ok", false) != true) {
    std::string text = reply.contains("error") && reply["error"].is_string()
                           ? reply["error"].get<std::string>()
                           : "";
    if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
    throw BrowserScriptingError(kDomain, 1,
                                text.empty() ? "The browser refused the request." : text);
  }
  return reply;
}

std::optional<std::string> LinuxBrowserURLController::currentURL(
    const std::string& appName, BrowserPathBlockContext::ScriptKind) {
  const auto connection = connectionFor(appName);
  if (!connection) throw BrowserScriptingError::notConnected(appName);
  std::optional<std::string> url;
  if (connection->url && m_now() - connection->reportedAt <= kFreshReport) {
    url = connection->url;
  } else {
    const auto reply = ask(*connection, {{"type", "query"}}, kQueryTimeout);
    if (reply.contains("url") && reply["url"].is_string())
      url = platform::boundedBridgeAddress(reply["url"]);
  }
  if (!url || url->empty()) return std::nullopt;
  return url;
}

void LinuxBrowserURLController::setURL(const std::string& url, const std::string& appName,
                                       BrowserPathBlockContext::ScriptKind) {
  const auto connection = connectionFor(appName);
  if (!connection) throw BrowserScriptingError::notConnected(appName);
  ask(*connection, {{"type", "navigate"}, {"url", url}}, kNavigateTimeout);
}

bool LinuxBrowserURLController::canScriptAnyBrowser() const {
  for (const auto& connection : m_bridge->connections()) {
    if (!connection.browser.empty()) return true;
  }
  return false;
}

std::vector<ConnectedBrowser> LinuxBrowserURLController::connectedBrowsers() const {
  std::vector<ConnectedBrowser> browsers;
  for (const auto& connection : m_bridge->connections()) {
    if (connection.browser.empty()) continue;
    auto known = std::find_if(browsers.begin(), browsers.end(), [&](const ConnectedBrowser& each) {
      return each.browser == connection.browser;
    });
    if (known == browsers.end()) {
      browsers.push_back({connection.browser, connection.privateWindows});
      continue;
    }
    // Two profiles of one browser: its private windows are covered only
    // when both say so, and not when either says no.
    if (known->privateWindows == false || connection.privateWindows == false) {
      known->privateWindows = false;
    } else if (!connection.privateWindows) {
      known->privateWindows.reset();
    }
  }
  return browsers;
}

std::vector<BrowserTabScriptingSupport> LinuxBrowserURLController::tabScriptingSupport() const {
  const auto connected = connectedBrowsers();
  std::vector<BrowserTabScriptingSupport> support;
  for (const auto& setup : m_setup ? m_setup() : std::vector<BrowserBridgeBrowserState>{}) {
    BrowserTabScriptingSupport entry;
    entry.browser = setup.browser;
    const auto live =
        std::find_if(connected.begin(), connected.end(),
                     [&](const ConnectedBrowser& each) { return each.browser == setup.browser; });
    if (live != connected.end()) {
      entry.supported = true;
      entry.state = State::connected;
      entry.privateWindows = live->privateWindows;
      entry.detail =
          !live->privateWindows ? "Browser bridge connected."
          : *live->privateWindows
              ? "Browser bridge connected, private windows included."
              : "Browser bridge connected; not in private windows (the browser's extension "
                "settings can allow them).";
    } else if (!setup.browserInstalled) {
      entry.state = State::browserNotInstalled;
      entry.detail = "Not installed.";
    } else if (setup.host == BrowserBridgeBrowserState::Host::missing) {
      entry.state = State::bridgeNotInstalled;
      entry.detail =
          "Browser bridge not installed: use Install browser bridge in Settings, Web Browsers.";
    } else if (setup.host == BrowserBridgeBrowserState::Host::outdated) {
      entry.state = State::bridgeOutdated;
      entry.detail =
          "The browser bridge names another copy of kelvra: install it again in Settings, Web "
          "Browsers.";
    } else {
      entry.state = State::extensionNotConnected;
      entry.detail = "Browser bridge installed; the extension is not connected. Add it to " +
                     setup.browser + ", or start " + setup.browser + ".";
    }
    support.push_back(std::move(entry));
  }
  return support;
}

}  // namespace kelvra
