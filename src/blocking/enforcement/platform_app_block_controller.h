#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "blocking/enforcement/app_controlling.h"
#include "platform/app_control/app_window_controller.h"

namespace kelvra {

// App-block actions through the platform's window control: hide minimises the
// application's windows (those the application's identity names, of its
// process too when the candidate has one; sway: into the scratchpad),
// restore brings back what hide hid, terminate asks them to close,
// activateSelf asks the window manager to bring this application's main
// window forward. Main thread.
class PlatformAppBlockController : public AppBlockControlling {
 public:
  // This application's main window as the window system names it; none
  // while it is closed (then there is nothing to bring forward).
  using OwnWindow = std::function<std::optional<unsigned>()>;

  PlatformAppBlockController(std::unique_ptr<platform::AppWindowController> windows, OwnWindow ownWindow);

  bool hide(const AppBlockCandidate& app) override;
  bool terminate(const AppBlockCandidate& app) override;
  void activateSelf() override;
  bool restore(const AppBlockCandidate& app) override;
  AppBlockHidePlace hidePlace() const override;
  void prepareNoticeWindow(const std::string& title) override;

  platform::AppWindowController& windows() { return *m_windows; }

 private:
  std::unique_ptr<platform::AppWindowController> m_windows;
  OwnWindow m_ownWindow;
};

// The controller app blocks use on this system (X11 window control).
std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(PlatformAppBlockController::OwnWindow ownWindow);
// The same over the window system the tracker's front window comes from
// (wlroots, KWin, GNOME Shell or X11); bringing Kelvra forward works where
// that controller can activate a window (X11).
std::unique_ptr<AppBlockControlling> createLinuxAppBlockController(PlatformAppBlockController::OwnWindow ownWindow,
                                                                  const platform::AppRegistry& registry,
                                                                  platform::FrontWindowBackend backend);

}  // namespace kelvra
