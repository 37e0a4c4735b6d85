#pragma once

#include <functional>
#include <memory>

#include "blocking/enforcement/app_controlling.h"
#include "platform/app_control/app_window_controller.h"

namespace kelvra {

// App-block actions through the platform's window control: hide minimises the
// application's windows, terminate asks them to close, activateSelf runs the
// shell's function that brings this application to the front. Main thread.
class PlatformAppBlockController : public AppBlockControlling {
 public:
  PlatformAppBlockController(std::unique_ptr<platform::AppWindowController> windows,
                             std::function<void()> activateSelf);

  bool hide(const AppBlockCandidate& app) override;
  bool terminate(const AppBlockCandidate& app) override;
  void activateSelf() override;

  platform::AppWindowController& windows() { return *m_windows; }

 private:
  std::unique_ptr<platform::AppWindowController> m_windows;
  std::function<void()> m_activateSelf;
};

// The controller app blocks use on this system (X11 window control).
std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(
    std::function<void()> activateSelf);
// The same over the window system the tracker's front window comes from
// (wlroots, KWin, GNOME Shell or X11).
std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(
    std::function<void()> activateSelf, const platform::AppRegistry& registry, platform::FrontWindowBackend backend);

}  // namespace kelvra
