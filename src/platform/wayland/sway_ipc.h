#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::platform {

// One window of sway's tree.
struct SwayWindow {
  std::int64_t conId = 0;
  std::string appId;    // Wayland app id; the X class for XWayland windows
  std::int32_t pid = 0;
  bool focused = false;
  std::string workspace;  // the name of its workspace ("__i3_scratch": hidden in the scratchpad)
  std::int32_t workspaceNumber = -1;  // its workspace's number; -1 when the name has none
  bool floating = false;
  // Its size, title bar included (as resize commands count it).
  std::int32_t width = 0, height = 0;

  bool isInScratchpad() const { return workspace == "__i3_scratch"; }
};

// A client of sway's IPC socket ($SWAYSOCK): the window tree and commands.
// Each call opens the socket, asks once and closes it (bounded waits); the
// commands it sends name windows by con_id only, never by a text a client
// chose.
class SwayIpc {
 public:
  // `socketPath` empty: $SWAYSOCK.
  explicit SwayIpc(std::string socketPath = {});

  bool isAvailable() const { return !m_socketPath.empty(); }
  // Every window (containers with a pid); none when sway does not answer.
  std::optional<std::vector<SwayWindow>> windows() const;
  // Runs "[con_id=<id>] <command>"; whether sway reported success.
  bool runOnWindow(std::int64_t conId, const std::string& command) const;
  // Runs one command line as it stands; whether sway reported success of
  // every command in it. Callers put no outside text into it.
  bool run(const std::string& command) const;

 private:
  std::optional<std::string> request(std::uint32_t type, const std::string& payload) const;

  std::string m_socketPath;
};

}  // namespace kelvra::platform
