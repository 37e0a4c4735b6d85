#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/browser_bridge/bridge_socket.h"
#include "platform/browser_bridge/browser_bridge.h"
#include "platform/browser_bridge/native_messaging.h"

namespace kelvra::platform {

// The longest tab address kept. A longer one loses its query and fragment
// (path blocks look at host and path only); one still too long is kept as
// no address.
inline constexpr std::size_t kMaxBridgeAddressBytes = 16 * 1024;
std::optional<std::string> boundedBridgeAddress(std::string address);

// The bridge on Linux: a Unix socket that browser hosts connect to. Only
// peers of `allowedUid` (this user) are accepted, checked with SO_PEERCRED
// at accept; each connection is one browser's extension behind its host.
// One thread of its own waits in poll() on the socket, the connections and
// a wake-up descriptor: no timers, no wake-ups while nothing is sent.
class BrowserBridgeServer final : public BrowserBridge {
 public:
  struct Options {
    std::filesystem::path socketPath = browserBridgeSocketPath();
    uid_t allowedUid = static_cast<uid_t>(-1);  // -1: this process's user
    // Which browser started a host process; the /proc lookup by default.
    std::function<std::optional<HostParent>(pid_t)> hostParent;
    std::size_t maxConnections = 16;
  };

  // Listens at once. Throws std::system_error when the socket cannot be had.
  explicit BrowserBridgeServer(Options options);
  ~BrowserBridgeServer() override;

  std::vector<BrowserBridgeConnection> connections() const override;
  nlohmann::json request(std::uint64_t connection, nlohmann::json request,
                         double timeoutSeconds) override;

  const std::filesystem::path& socketPath() const { return m_options.socketPath; }
  // Tests: connections refused for their peer since the start.
  int refusedPeers() const;

  static constexpr const char* kLogComponent = "BrowserBridge";

 private:
  struct Pending {
    std::uint64_t connection = 0;
    bool answered = false;
    nlohmann::json reply;
  };
  struct Connection {
    int fd = -1;
    BrowserBridgeConnection info;
    NativeMessageReader reader;
    std::string outbox;
  };

  void run();
  void accept();
  // False when the connection must close. `changed`: what connections()
  // says of it changed.
  bool readFrom(Connection& connection, bool& changed);
  bool writeTo(Connection& connection);
  void handle(Connection& connection, const nlohmann::json& message, bool& changed);
  void close(std::uint64_t id);
  void wake();

  Options m_options;
  int m_listen = -1;
  int m_wake = -1;
  mutable std::mutex m_mutex;
  std::condition_variable m_answered;
  std::map<std::uint64_t, Connection> m_connections;
  std::map<std::uint64_t, std::shared_ptr<Pending>> m_pending;
  std::uint64_t m_nextConnection = 1;
  std::uint64_t m_nextRequest = 1;
  bool m_stopping = false;
  int m_refused = 0;
  std::thread m_thread;
};

}  // namespace kelvra::platform
