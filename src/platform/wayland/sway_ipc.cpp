#include "platform/wayland/sway_ipc.h"

#include <nlohmann/json.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kelvra::platform {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetTree = 4;
constexpr int kTimeoutMs = 1000;
// sway's tree of a busy desktop is a few hundred kilobytes.
constexpr std::uint32_t kMaxReply = 64u << 20;

class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

bool waitFor(int fd, short events) {
  pollfd poller{fd, events, 0};
  int ready;
  do {
    ready = ::poll(&poller, 1, kTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (poller.revents & events);
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    if (!waitFor(fd, POLLOUT)) return false;
    const auto sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool receiveAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    if (!waitFor(fd, POLLIN)) return false;
    const auto got = ::recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::int32_t integer(const nlohmann::json& node, const char* key) {
  return node.contains(key) && node[key].is_number_integer() ? node[key].get<std::int32_t>() : 0;
}

struct Place {
  std::string workspace;
  std::int32_t workspaceNumber = -1;
  bool floating = false;
};

void collect(const nlohmann::json& node, const Place& place, std::vector<SwayWindow>& out) {
  if (!node.is_object()) return;
  Place here = place;
  if (node.value("type", "") == "workspace") {
    here.workspace = node.value("name", "");
    here.workspaceNumber = node.contains("num") && node["num"].is_number_integer()
                               ? node["num"].get<std::int32_t>()
                               : -1;
  }
  if (node.value("type", "") != "workspace" && node.contains("pid") && node["pid"].is_number_integer()) {
    SwayWindow window;
    window.conId = node.value("id", std::int64_t{0});
    window.pid = node["pid"].get<std::int32_t>();
    if (node.contains("app_id") && node["app_id"].is_string()) {
      window.appId = node["app_id"].get<std::string>();
    } else if (node.contains("window_properties") && node["window_properties"].is_object()) {
      window.appId = node["window_properties"].value("class", "");
    }
    window.focused = node.value("focused", false);
    window.workspace = here.workspace;
    window.workspaceNumber = here.workspaceNumber;
    window.floating = here.floating;
    if (node.contains("rect") && node["rect"].is_object()) {
      // A window's rect leaves out its title bar; resize commands include it.
      const std::int32_t title = node.contains("deco_rect") && node["deco_rect"].is_object()
                                     ? integer(node["deco_rect"], "height")
                                     : 0;
      window.width = integer(node["rect"], "width");
      window.height = integer(node["rect"], "height") + title;
    }
    out.push_back(std::move(window));
  }
  for (const char* key : {"nodes", "floating_nodes"}) {
    if (!node.contains(key) || !node[key].is_array()) continue;
    Place child = here;
    if (std::string_view(key) == "floating_nodes") child.floating = true;
    for (const auto& item : node[key]) collect(item, child, out);
  }
}

}  // namespace

SwayIpc::SwayIpc(std::string socketPath) : m_socketPath(std::move(socketPath)) {
  if (m_socketPath.empty()) {
    if (const char* path = std::getenv("SWAYSOCK"); path && *path == '/') m_socketPath = path;
  }
}

std::optional<std::string> SwayIpc::request(std::uint32_t type, const std::string& payload) const {
  if (m_socketPath.empty()) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (m_socketPath.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
  Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return std::nullopt;
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;

  std::string message(kMagic, sizeof kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), sizeof length);
  message.append(reinterpret_cast<const char*>(&type), sizeof type);
  message += payload;
  if (!sendAll(socket.fd(), message.data(), message.size())) return std::nullopt;

  char header[sizeof kMagic + 8];
  if (!receiveAll(socket.fd(), header, sizeof header)) return std::nullopt;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return std::nullopt;
  std::uint32_t replyLength = 0;
  std::memcpy(&replyLength, header + sizeof kMagic, sizeof replyLength);
  if (replyLength > kMaxReply) return std::nullopt;
  std::string reply(replyLength, '\0');
  if (!receiveAll(socket.fd(), reply.data(), reply.size())) return std::nullopt;
  return reply;
}

std::optional<std::vector<SwayWindow>> SwayIpc::windows() const {
  const auto reply = request(kGetTree, {});
  if (!reply) return std::nullopt;
  const auto tree = nlohmann::json::parse(*reply, nullptr, false);
  if (tree.is_discarded()) return std::nullopt;
  std::vector<SwayWindow> out;
  collect(tree, {}, out);
  return out;
}

bool SwayIpc::runOnWindow(std::int64_t conId, const std::string& command) const {
  return run("[con_id=" + std::to_string(conId) + "] " + command);
}

bool SwayIpc::run(const std::string& command) const {
  const auto reply = request(kRunCommand, command);
  if (!reply) return false;
  const auto results = nlohmann::json::parse(*reply, nullptr, false);
  if (!results.is_array() || results.empty()) return false;
  for (const auto& result : results) {
    if (!result.is_object() || !result.value("success", false)) return false;
  }
  return true;
}

}  // namespace kelvra::platform
