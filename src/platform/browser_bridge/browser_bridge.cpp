#include "platform/browser_bridge/browser_bridge.h"

#include <chrono>

namespace kelvra::platform {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<BrowserBridgeConnection> FakeBrowserBridge::connections() const {
  std::lock_guard lock(m_mutex);
  std::vector<BrowserBridgeConnection> all;
  for (const auto& [id, connection] : m_connections) all.push_back(connection);
  return all;
}

nlohmann::json FakeBrowserBridge::request(std::uint64_t id, nlohmann::json message, double) {
  Responder responder;
  BrowserBridgeConnection connection;
  {
    std::lock_guard lock(m_mutex);
    message["id"] = m_requests.size() + 1;
    m_requests.push_back(message);
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) {
      throw BrowserBridgeError(BrowserBridgeError::Kind::disconnected, "The browser disconnected.");
    }
    connection = found->second;
    responder = m_responder;
  }
  if (!responder) throw BrowserBridgeError(BrowserBridgeError::Kind::timedOut, "The browser did not answer in time.");
  return responder(connection, message);
}

void FakeBrowserBridge::connect(BrowserBridgeConnection connection) {
  {
    std::lock_guard lock(m_mutex);
    m_connections[connection.id] = std::move(connection);
  }
  notifyChange();
}

void FakeBrowserBridge::disconnect(std::uint64_t id) {
  {
    std::lock_guard lock(m_mutex);
    m_connections.erase(id);
  }
  notifyChange();
}

void FakeBrowserBridge::report(std::uint64_t id, std::string url, bool focused, double at) {
  std::lock_guard lock(m_mutex);
  auto& connection = m_connections[id];
  connection.id = id;
  connection.url = std::move(url);
  connection.focused = focused;
  connection.reportedAt = at;
}

void FakeBrowserBridge::setResponder(Responder responder) {
  std::lock_guard lock(m_mutex);
  m_responder = std::move(responder);
}

std::vector<nlohmann::json> FakeBrowserBridge::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

}  // namespace kelvra::platform
