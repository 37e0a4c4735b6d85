#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvra::platform {

// Where the application listens for its browser hosts:
// $XDG_RUNTIME_DIR/kelvra/browser-bridge.sock, else (no runtime folder: sudo,
// cron, a bare ssh login) $XDG_CACHE_HOME/kelvra/browser-bridge.sock. The
// host finds the application by the same rule in the environment the browser
// gave it.
std::filesystem::path browserBridgeSocketPath();

struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};
// The process at the other end of a connected Unix socket (SO_PEERCRED), as
// the kernel recorded it at connect time.
std::optional<PeerCredentials> peerCredentials(int fd);

// Creates the socket's folder 0700 (refusing one that belongs to someone
// else or is a symbolic link), removes a stale socket and listens. A socket
// someone still answers on is left alone. Returns the listening descriptor
// (non-blocking, close-on-exec). Throws std::system_error.
int listenOnBridgeSocket(const std::filesystem::path& path);
// Connects to the application; -1 when nobody listens there.
int connectToBridgeSocket(const std::filesystem::path& path);

// The browser a host process serves: its parent (the browser starts the
// host itself) and the fixed name of that browser, from the parent's
// executable; the name is empty for any other program.
struct HostParent {
  pid_t pid = 0;
  std::string browser;
};
std::optional<HostParent> hostParentOf(pid_t hostPid, const std::filesystem::path& proc = "/proc");
// "Chromium", "Google Chrome", "Brave Browser", "Microsoft Edge", "Vivaldi",
// "Firefox", or "" for any other executable.
std::string browserOfExecutable(const std::filesystem::path& executable);

}  // namespace kelvra::platform
