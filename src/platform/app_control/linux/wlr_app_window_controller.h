#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/app_control/app_window_controller.h"

namespace kelvra::platform {

class AppRegistry;
class SwayIpc;
class WlrToplevelList;

// Window control on wlroots compositors. Windows are the foreign toplevels
// whose app id names the application (as the front-window source resolves
// it); closing asks them through the protocol's close (the client may
// refuse), minimising through set_minimized, answered by the state the
// compositor reports after a round trip. sway has no minimised state: there
// its IPC moves the windows to the scratchpad (hidden until shown again),
// and a query with a process id finds exactly that process's windows in
// sway's tree. Main thread only.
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
  bool closeWindows(const AppWindowQuery& app) override;

 private:
  bool matches(const std::string& appId, const AppWindowQuery& app) const;
  // sway's con ids of the application's windows; none outside sway.
  std::optional<std::vector<std::int64_t>> swayWindowsOf(const AppWindowQuery& app) const;

  const AppRegistry& m_registry;
  std::unique_ptr<WlrToplevelList> m_toplevels;
  std::unique_ptr<SwayIpc> m_sway;
};

}  // namespace kelvra::platform
