#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/change_listeners.h"

namespace kelvra::platform {

// One browser whose extension is connected through a host.
struct BrowserBridgeConnection {
  std::uint64_t id = 0;
  // The fixed name of the browser that started the host ("Chromium"), or
  // empty when its executable is not one we know.
  std::string browser;
  std::int32_t browserProcess = 0;
  // The address of the active tab of the browser's last focused window, as
  // last reported (outside text: length-limited, never shown as rich text);
  // none before the first report.
  std::optional<std::string> url;
  // Whether one of the browser's windows had the focus at that report.
  bool focused = false;
  // When the last report arrived, in steady-clock seconds.
  double reportedAt = 0;
  // Whether the browser lets the extension run in private (incognito)
  // windows, as the extension last said; none before it has said.
  std::optional<bool> privateWindows;
};

class BrowserBridgeError : public std::runtime_error {
 public:
  enum class Kind { timedOut, disconnected, refused };
  BrowserBridgeError(Kind kind, const std::string& description)
      : std::runtime_error(description), m_kind(kind) {}
  Kind kind() const { return m_kind; }

 private:
  Kind m_kind;
};

// The application's side of the browser bridge: which browsers are
// connected, what their tabs show, and requests to their extensions.
// Callable from any thread; request() waits for the browser, so never on
// the main thread.
class BrowserBridge {
 public:
  virtual ~BrowserBridge() = default;

  virtual std::vector<BrowserBridgeConnection> connections() const = 0;
  // Sends `request` (an "id" is added) and returns the extension's reply.
  // Throws BrowserBridgeError.
  virtual nlohmann::json request(std::uint64_t connection, nlohmann::json request,
                                 double timeoutSeconds) = 0;
  // `handler` runs when connections() changed in what it says of a browser
  // (one connected or left, its extension said anew whether it reaches
  // private windows), on the bridge's own thread; keep it short. Once
  // removeChangeHandler has returned it neither runs nor will run.
  ChangeListeners::Id addChangeHandler(std::function<void()> handler) {
    return m_handlers.add(std::move(handler));
  }
  void removeChangeHandler(ChangeListeners::Id id) { m_handlers.remove(id); }

 protected:
  void notifyChange() const { m_handlers.notify(); }

 private:
  ChangeListeners m_handlers;
};

// The bridge when the application cannot listen for hosts (no private
// socket folder): nothing ever connects.
class DisconnectedBrowserBridge final : public BrowserBridge {
 public:
  std::vector<BrowserBridgeConnection> connections() const override { return {}; }
  nlohmann::json request(std::uint64_t, nlohmann::json, double) override {
    throw BrowserBridgeError(BrowserBridgeError::Kind::disconnected,
                             "The browser bridge is not available.");
  }
};

// The seconds of std::chrono::steady_clock, the bridge's report clock.
double steadySeconds();

// A bridge for tests: connections set by hand, requests recorded and
// answered by a function.
class FakeBrowserBridge final : public BrowserBridge {
 public:
  using Responder =
      std::function<nlohmann::json(const BrowserBridgeConnection&, const nlohmann::json&)>;

  std::vector<BrowserBridgeConnection> connections() const override;
  nlohmann::json request(std::uint64_t connection, nlohmann::json request,
                         double timeoutSeconds) override;

  // Adds or replaces a connection (by id) and tells the change handlers.
  void connect(BrowserBridgeConnection connection);
  void disconnect(std::uint64_t id);
  void report(std::uint64_t id, std::string url, bool focused, double at);
  // Answers requests; none: every request times out.
  void setResponder(Responder responder);
  std::vector<nlohmann::json> requests() const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::uint64_t, BrowserBridgeConnection> m_connections;
  std::vector<nlohmann::json> m_requests;
  Responder m_responder;
};

}  // namespace kelvra::platform
