#include "platform/browser_bridge/browser_bridge_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/log.h"

namespace kelvra::platform {

std::optional<std::string> boundedBridgeAddress(std::string address) {
  if (address.size() <= kMaxBridgeAddressBytes) return address;
  address.erase(std::min(address.find_first_of("?#"), address.size()));
  if (address.size() <= kMaxBridgeAddressBytes) return address;
  return std::nullopt;
}

BrowserBridgeServer::BrowserBridgeServer(Options options) : m_options(std::move(options)) {
  if (m_options.allowedUid == static_cast<uid_t>(-1)) m_options.allowedUid = ::getuid();
  if (!m_options.hostParent) m_options.hostParent = [](pid_t pid) { return hostParentOf(pid); };
  m_listen = listenOnBridgeSocket(m_options.socketPath);
  m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wake < 0) {
    const int error = errno;
    ::close(m_listen);
    throw std::system_error(error, std::generic_category(), "Cannot create the bridge's wake-up descriptor");
  }
  m_thread = std::thread([this] { run(); });
}

BrowserBridgeServer::~BrowserBridgeServer() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  wake();
  m_thread.join();
  for (auto& [id, connection] : m_connections) ::close(connection.fd);
  m_connections.clear();
  m_answered.notify_all();
  ::close(m_listen);
  ::close(m_wake);
  ::unlink(m_options.socketPath.c_str());
}

std::vector<BrowserBridgeConnection> BrowserBridgeServer::connections() const {
  std::lock_guard lock(m_mutex);
  std::vector<BrowserBridgeConnection> all;
  all.reserve(m_connections.size());
  for (const auto& [id, connection] : m_connections) all.push_back(connection.info);
  return all;
}

int BrowserBridgeServer::refusedPeers() const {
  std::lock_guard lock(m_mutex);
  return m_refused;
}

void BrowserBridgeServer::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
}

nlohmann::json BrowserBridgeServer::request(std::uint64_t connectionId, nlohmann::json message, double timeoutSeconds) {
  auto pending = std::make_shared<Pending>();
  pending->connection = connectionId;
  std::uint64_t requestId = 0;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_connections.find(connectionId);
    if (found == m_connections.end() || m_stopping) {
      throw BrowserBridgeError(BrowserBridgeError::Kind::disconnected, "The browser is no longer connected.");
    }
    requestId = m_nextRequest++;
    message["id"] = requestId;
    try {
      found->second.outbox += frameNativeMessage(message);
    } catch (const std::length_error& error) {
      throw BrowserBridgeError(BrowserBridgeError::Kind::refused, error.what());
    }
    m_pending[requestId] = pending;
  }
  wake();
  std::unique_lock lock(m_mutex);
  const auto gone = [&] { return m_stopping || !m_connections.count(connectionId); };
  m_answered.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                      [&] { return pending->answered || gone(); });
  m_pending.erase(requestId);
  if (pending->answered) return std::move(pending->reply);
  if (gone()) throw BrowserBridgeError(BrowserBridgeError::Kind::disconnected, "The browser disconnected.");
  throw BrowserBridgeError(BrowserBridgeError::Kind::timedOut, "The browser did not answer in time.");
}

void BrowserBridgeServer::run() {
  std::vector<pollfd> fds;
  std::vector<std::uint64_t> ids;
  for (;;) {
    fds.assign({{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}});
    ids.assign(2, 0);
    {
      std::lock_guard lock(m_mutex);
      if (m_stopping) return;
      for (const auto& [id, connection] : m_connections) {
        fds.push_back({connection.fd, static_cast<short>(POLLIN | (connection.outbox.empty() ? 0 : POLLOUT)), 0});
        ids.push_back(id);
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      logLine(kLogComponent, std::string("The bridge stopped: ") + std::strerror(errno), LogLevel::Error);
      return;
    }
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto read = ::read(m_wake, &count, sizeof count);
    }
    if (fds[1].revents & POLLIN) accept();
    bool changed = false;
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      bool keep = true;
      {
        std::lock_guard lock(m_mutex);
        const auto found = m_connections.find(ids[i]);
        if (found == m_connections.end()) continue;
        if (fds[i].revents & POLLOUT) keep = writeTo(found->second);
        if (keep && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
          keep = readFrom(found->second, changed);
      }
      if (!keep) {
        close(ids[i]);
        changed = true;
      }
    }
    if (changed) notifyChange();
  }
}

void BrowserBridgeServer::accept() {
  for (;;) {
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    const auto peer = peerCredentials(fd);
    if (!peer || peer->uid != m_options.allowedUid) {
      // Counted before closing: whoever sees the close can rely on the count.
      {
        std::lock_guard lock(m_mutex);
        ++m_refused;
      }
      ::close(fd);
      logLine(kLogComponent,
              "Refused a connection from another user (uid " + (peer ? std::to_string(peer->uid) : std::string("?")) + ")",
              LogLevel::Warning);
      continue;
    }
    Connection connection;
    connection.fd = fd;
    if (const auto parent = m_options.hostParent(peer->pid)) {
      connection.info.browser = parent->browser;
      connection.info.browserProcess = parent->pid;
    }
    {
      std::lock_guard lock(m_mutex);
      if (m_connections.size() >= m_options.maxConnections) {
        ::close(fd);
        logLine(kLogComponent, "Refused a browser host: too many are connected", LogLevel::Warning);
        continue;
      }
      connection.info.id = m_nextConnection++;
      logLine(kLogComponent, "Connected: " + (connection.info.browser.empty() ? std::string("an unknown browser")
                                                                              : connection.info.browser));
      m_connections.emplace(connection.info.id, std::move(connection));
    }
    notifyChange();
  }
}

bool BrowserBridgeServer::writeTo(Connection& connection) {
  while (!connection.outbox.empty()) {
    const ssize_t sent = ::send(connection.fd, connection.outbox.data(), connection.outbox.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    connection.outbox.erase(0, static_cast<std::size_t>(sent));
  }
  return true;
}

bool BrowserBridgeServer::readFrom(Connection& connection, bool& changed) {
  char buffer[65536];
  for (;;) {
    const ssize_t received = ::read(connection.fd, buffer, sizeof buffer);
    if (received == 0) return false;
    if (received < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    connection.reader.append(std::string_view(buffer, static_cast<std::size_t>(received)));
    for (;;) {
      auto next = connection.reader.next();
      if (next.status == NativeMessageReader::Status::needMore) break;
      if (next.status == NativeMessageReader::Status::oversized) {
        logLine(kLogComponent, "Closed a browser host: " + next.error, LogLevel::Warning);
        return false;
      }
      if (next.status == NativeMessageReader::Status::malformed) {
        logLine(kLogComponent, "Ignored a message: " + next.error, LogLevel::Warning);
        continue;
      }
      handle(connection, next.message, changed);
    }
  }
  return true;
}

void BrowserBridgeServer::handle(Connection& connection, const nlohmann::json& message,
                                 bool& changed) {
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return;
  const auto url = message.find("url");
  const auto focused = message.find("focused");
  const auto recordTab = [&] {
    if (url == message.end() || !url->is_string()) return;
    connection.info.url = boundedBridgeAddress(url->get<std::string>());
    connection.info.focused = focused != message.end() && focused->is_boolean() && focused->get<bool>();
    connection.info.reportedAt = steadySeconds();
  };
  // Whether the extension reaches private windows comes with its hello and
  // its reports: the browser may change it while connected.
  const auto privateWindows = message.find("privateWindows");
  if (privateWindows != message.end() && privateWindows->is_boolean() &&
      connection.info.privateWindows != privateWindows->get<bool>()) {
    connection.info.privateWindows = privateWindows->get<bool>();
    changed = true;
  }
  if (*type == "tab") {
    recordTab();
  } else if (*type == "reply") {
    const auto id = message.find("id");
    if (id == message.end() || !id->is_number_unsigned()) return;
    const auto pending = m_pending.find(id->get<std::uint64_t>());
    // Only the connection asked may answer.
    if (pending == m_pending.end() || pending->second->connection != connection.info.id) return;
    // A query's answer is the freshest report there is.
    recordTab();
    pending->second->reply = message;
    pending->second->answered = true;
    m_answered.notify_all();
  }
}

void BrowserBridgeServer::close(std::uint64_t id) {
  std::lock_guard lock(m_mutex);
  const auto found = m_connections.find(id);
  if (found == m_connections.end()) return;
  ::close(found->second.fd);
  logLine(kLogComponent, "Disconnected: " + (found->second.info.browser.empty() ? std::string("an unknown browser")
                                                                                 : found->second.info.browser));
  m_connections.erase(found);
  m_answered.notify_all();
}

}  // namespace kelvra::platform
