#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "blocking/enforcement/app_block_activation_watcher.h"
#include "blocking/enforcement/browser_url_controlling.h"
#include "platform/browser_bridge/browser_bridge.h"
#include "platform/browser_bridge/browser_bridge_setup.h"

namespace kelvra {

// Browser tab scripting on Linux, over the browser bridge: our extension in
// the browser reports the active tab of its focused window and replaces it
// on request, through kelvra-browser-host and the bridge socket.
//
// The front application comes from the front-window source; it is a
// controllable browser when the browser table knows it and a bridge of that
// browser is connected (the one whose process owns the front window, else
// the focused one, else the first). The reads and writes that follow in the
// same pass go to that connection. Calls wait for the browser (at most
// kQueryTimeout / kNavigateTimeout), so never on the main thread. Its change
// listeners hear the bridge's changes, on the bridge's thread.
class LinuxBrowserURLController final : public BrowserURLControlling {
 public:
  using FrontApplicationProvider = std::function<std::optional<FrontApplication>()>;
  // How far the bridge is set up per browser (reads files: not on the main thread).
  using SetupInspector = std::function<std::vector<platform::BrowserBridgeBrowserState>()>;

  // A report younger than this is the tab's address; an older one is asked again.
  static constexpr double kFreshReport = 1.0;
  static constexpr double kQueryTimeout = 1.0;
  static constexpr double kNavigateTimeout = 2.0;

  LinuxBrowserURLController(std::shared_ptr<platform::BrowserBridge> bridge,
                            FrontApplicationProvider front, SetupInspector setup,
                            std::function<double()> now = platform::steadySeconds);
  ~LinuxBrowserURLController() override;
  LinuxBrowserURLController(const LinuxBrowserURLController&) = delete;
  LinuxBrowserURLController& operator=(const LinuxBrowserURLController&) = delete;

  std::optional<BrowserPathBlockContext> frontmostBrowserContext() override;
  std::optional<std::string> currentURL(const std::string& appName,
                                        BrowserPathBlockContext::ScriptKind scriptKind) override;
  void setURL(const std::string& url, const std::string& appName,
              BrowserPathBlockContext::ScriptKind scriptKind) override;
  std::vector<BrowserTabScriptingSupport> tabScriptingSupport() const override;
  // A bridge of a known browser is connected; asks no browser and no file.
  bool canScriptAnyBrowser() const override;
  // From the bridge's connections alone (no file): cheap enough for the main thread.
  std::vector<ConnectedBrowser> connectedBrowsers() const override;

 private:
  std::optional<platform::BrowserBridgeConnection> connectionFor(const std::string& appName,
                                                                 std::int32_t process = 0) const;
  nlohmann::json ask(const platform::BrowserBridgeConnection& connection, nlohmann::json request,
                     double timeout) const;

  std::shared_ptr<platform::BrowserBridge> m_bridge;
  FrontApplicationProvider m_front;
  SetupInspector m_setup;
  std::function<double()> m_now;
  ChangeListeners::Id m_bridgeHandler = 0;
  mutable std::mutex m_mutex;  // guards m_current
  std::optional<std::uint64_t> m_current;
};

}  // namespace kelvra
