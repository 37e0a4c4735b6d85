#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/change_listeners.h"

namespace kelvra {

// The browser in front, as far as tab scripting cares: a fixed display name
// (never outside text), the application's identifier and process, and the
// dialect its tabs are scripted in.
struct BrowserPathBlockContext {
  enum class ScriptKind { safari, chromium, firefox };

  std::string appName;
  std::string bundleIdentifier;  // the app id; its display name when it has none
  std::int32_t processIdentifier = 0;
  ScriptKind scriptKind = ScriptKind::chromium;

  // The browser table over a desktop application: first the app id (exact,
  // case-sensitive: the desktop-file ids of the distribution, Flatpak and Snap
  // packages of Chrome, Chromium, Brave, Edge, Vivaldi and Firefox), then the
  // display name. Pre-release channels and every other application give
  // nothing. There is no Safari on this system, so nothing maps to `safari`.
  static std::optional<BrowserPathBlockContext> from(std::string_view appIdentifier,
                                                     std::string_view displayName,
                                                     std::int32_t processIdentifier);

  friend bool operator==(const BrowserPathBlockContext&, const BrowserPathBlockContext&) = default;
};

std::string_view rawValue(BrowserPathBlockContext::ScriptKind kind);

// A failed read or write of a tab's address. `domain` and `code` say where it
// came from; what() is the text shown and logged.
class BrowserScriptingError : public std::runtime_error {
 public:
  BrowserScriptingError(std::string domain, int code, const std::string& description)
      : std::runtime_error(description), m_domain(std::move(domain)), m_code(code) {}

  // No browser bridge is connected to that browser.
  static BrowserScriptingError notConnected(std::string_view appName);

  const std::string& domain() const { return m_domain; }
  int code() const { return m_code; }

 private:
  std::string m_domain;
  int m_code;
};

// Whether the tabs of one browser can be read and redirected here.
struct BrowserTabScriptingSupport {
  enum class State {
    browserNotInstalled,
    bridgeNotInstalled,     // the browser has no host manifest of ours
    bridgeOutdated,         // its manifest names another kelvra
    extensionNotConnected,  // set up, but no extension talks to us now
    connected,
  };
  std::string browser;
  bool supported = false;
  std::string detail;
  State state = State::browserNotInstalled;
  // Connected: whether the browser lets the extension run in private
  // windows (none: it has not said).
  std::optional<bool> privateWindows;
  friend bool operator==(const BrowserTabScriptingSupport&,
                         const BrowserTabScriptingSupport&) = default;
};

// A browser whose tabs can be scripted now, and whether that reaches its
// private windows: true only when every connection of it said so; none
// when one has not said.
struct ConnectedBrowser {
  std::string browser;
  std::optional<bool> privateWindows;
  friend bool operator==(const ConnectedBrowser&, const ConnectedBrowser&) = default;
};

// Reads and replaces the address of the front browser tab. Calls are
// synchronous and may wait for the browser: callers keep them off the main
// thread.
class BrowserURLControlling {
 public:
  virtual ~BrowserURLControlling() = default;
  // The front application when it is a browser this controller can script.
  virtual std::optional<BrowserPathBlockContext> frontmostBrowserContext() = 0;
  // The front tab's address; nothing when the browser shows no tab.
  // Throws BrowserScriptingError.
  virtual std::optional<std::string> currentURL(const std::string& appName,
                                                BrowserPathBlockContext::ScriptKind scriptKind) = 0;
  // Throws BrowserScriptingError.
  virtual void setURL(const std::string& url, const std::string& appName,
                      BrowserPathBlockContext::ScriptKind scriptKind) = 0;
  // One entry per browser the controller knows about, for the diagnostics.
  virtual std::vector<BrowserTabScriptingSupport> tabScriptingSupport() const = 0;
  // Whether some browser can be scripted now; asks no browser. By default
  // from tabScriptingSupport().
  virtual bool canScriptAnyBrowser() const;
  // The browsers that can be scripted now, by name; asks no browser. By
  // default from tabScriptingSupport().
  virtual std::vector<ConnectedBrowser> connectedBrowsers() const;

  // `listener` runs when canScriptAnyBrowser() or connectedBrowsers() may
  // have changed (a browser connected or left, an extension said anew
  // whether it reaches private windows), on whichever thread noticed it;
  // keep it short. Once removeChangeListener has returned it neither runs
  // nor will run. Listening changes nothing observed, hence const.
  ChangeListeners::Id addChangeListener(std::function<void()> listener) const {
    return m_changeListeners.add(std::move(listener));
  }
  void removeChangeListener(ChangeListeners::Id id) const { m_changeListeners.remove(id); }

 protected:
  void notifyChanged() const { m_changeListeners.notify(); }
  std::size_t changeListenerCount() const { return m_changeListeners.size(); }

 private:
  mutable ChangeListeners m_changeListeners;
};

// A scriptable stand-in for tests: answers, failures and every call recorded.
class FakeBrowserURLController final : public BrowserURLControlling {
 public:
  std::optional<BrowserPathBlockContext> context;
  std::optional<std::string> url;
  std::optional<std::string> readFailure;  // thrown by currentURL
  std::optional<std::string> setFailure;   // thrown by setURL
  std::vector<BrowserTabScriptingSupport> support;
  std::vector<std::string> calls;  // "context", "read:<app>", "set:<app>:<url>"

  std::optional<BrowserPathBlockContext> frontmostBrowserContext() override;
  std::optional<std::string> currentURL(const std::string& appName,
                                        BrowserPathBlockContext::ScriptKind scriptKind) override;
  void setURL(const std::string& url, const std::string& appName,
              BrowserPathBlockContext::ScriptKind scriptKind) override;
  std::vector<BrowserTabScriptingSupport> tabScriptingSupport() const override { return support; }
  // Tells the change listeners, as a bridge does when `support` changed.
  void announceChange() const { notifyChanged(); }
  using BrowserURLControlling::changeListenerCount;
};

}  // namespace kelvra
