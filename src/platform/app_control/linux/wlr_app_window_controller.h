#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_control/app_window_controller.h"

namespace kelvra::platform {

class AppRegistry;
class SwayIpc;
struct SwayWindow;
class WlrToplevelList;

// Window control on wlroots compositors. Windows are those whose app id
// names the application (as the front-window source resolves it) and, when
// the query has a process id and the compositor tells one (sway's tree),
// whose process is that one too; closing asks them through the protocol's
// close (the client may refuse), minimising through set_minimized, answered
// by the state the compositor reports after a round trip. sway has no
// minimised state: there its IPC moves the windows to the scratchpad
// (hidden until shown again), and restoring moves them back to their
// workspace, tiled, or floating in their place and size, without focusing
// them.
// Main thread only.
class WlrAppWindowController final : public AppWindowController {
 public:
  // `displayName` empty: $WAYLAND_DISPLAY; `swaySocket` empty: $SWAYSOCK
  // (none outside sway). `registry` must outlive the controller.
  WlrAppWindowController(const AppRegistry& registry, const std::string& displayName = {},
                         const std::string& swaySocket = {});
  ~WlrAppWindowController() override;

  bool isAvailable() const;

  // Toplevel ids of this connection; under sway, sway's con ids.
  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool restoreWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;
  AppHidePlace hidePlace() const override;
  bool floatOwnWindowsWithoutFocus(const std::string& title) override;

 private:
  // What one hidden window looked like, to put it back.
  struct Hidden {
    AppWindowQuery app;
    std::uint64_t id = 0;  // sway's con id, else our toplevel id
    std::string workspace;
    std::int32_t workspaceNumber = -1;
    bool floating = false;
  };

  bool matches(const std::string& appId, std::optional<std::int32_t> pid,
               const AppWindowQuery& app) const;
  // sway's windows of the application; none outside sway.
  std::optional<std::vector<SwayWindow>> swayWindowsOf(const AppWindowQuery& app) const;
  bool restoreFromScratchpad(const Hidden& hidden, const std::vector<SwayWindow>& windows) const;

  const AppRegistry& m_registry;
  std::unique_ptr<WlrToplevelList> m_toplevels;
  std::unique_ptr<SwayIpc> m_sway;
  std::vector<Hidden> m_hidden;
};

}  // namespace kelvra::platform
