#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/front_window/window_identity.h"

namespace kelvra::platform {

// Which application's windows to act on: the windows whose identity (as
// the front-window layer resolves it, or their class or app id as it
// stands) is `identifier` and, with a process id, whose process is that one
// too. Sandboxed applications report the same namespace pid (Flatpak's 2),
// so a pid alone never picks a window; without one the identity does.
struct AppWindowQuery {
  std::string identifier;
  std::optional<std::int32_t> processIdentifier;
  friend bool operator==(const AppWindowQuery&, const AppWindowQuery&) = default;
};

// Where minimizeWindows() puts an application's windows.
enum class AppHidePlace {
  minimized,   // minimised (iconified) on its workspace
  scratchpad,  // sway's scratchpad, which has no minimised state
};

// Acts on another application's top-level windows through the window
// manager. Never kills a process: closing asks the application politely.
// Main thread only.
class AppWindowController {
 public:
  virtual ~AppWindowController() = default;
  // Window ids of the application, in the window manager's client order.
  virtual std::vector<unsigned> windowsOf(const AppWindowQuery& app) = 0;
  // Whether the application's windows were found and are minimised now (the
  // window manager may refuse: then false, never a claim). Remembers which
  // windows it hid, for restoreWindows().
  virtual bool minimizeWindows(const AppWindowQuery& app) = 0;
  // Brings back the windows of `app` that minimizeWindows() hid and that are
  // still hidden (never one the user or the application minimised, nor one
  // the user brought back already), without focusing them, and forgets
  // them. Whether any came back.
  virtual bool restoreWindows(const AppWindowQuery& app) {
    (void)app;
    return false;
  }
  virtual AppHidePlace hidePlace() const { return AppHidePlace::minimized; }
  // Whether a window was found and asked to close.
  virtual bool closeWindows(const AppWindowQuery& app) = 0;
  // The applications with a top-level window open now, as the tracker would
  // record them, each once; none where the window system does not tell.
  virtual std::vector<RunningWindowApp> runningApplications() { return {}; }
  // Asks the window manager to bring one of this process's own windows to the
  // front (a restore when it is minimised). Whether the request was made.
  virtual bool activateWindow(unsigned window) {
    (void)window;
    return false;
  }
  // Asks the window manager to float this process's windows titled exactly
  // `title` and not to focus them when they appear, where it has to be told
  // (sway: criteria on our pid and the title); elsewhere the window's own
  // hints do. Whether a rule was set.
  virtual bool floatOwnWindowsWithoutFocus(const std::string& title) {
    (void)title;
    return false;
  }
};

class AppRegistry;

// The X11 controller on `displayName` (nullptr: $DISPLAY), resolving windows
// through `registry` (none: by their class alone). Without a display it
// finds no window and every action answers false.
std::unique_ptr<AppWindowController> createLinuxAppWindowController(
    const char* displayName = nullptr, const AppRegistry* registry = nullptr);

enum class FrontWindowBackend;

// The controller that speaks to the same window system as the front-window
// source of `backend`: wlroots foreign toplevels (sway's IPC under sway), the
// KWin script, the GNOME Shell extension, else X11. `registry` must outlive it.
std::unique_ptr<AppWindowController> createSessionAppWindowController(const AppRegistry& registry,
                                                                     FrontWindowBackend backend);

}  // namespace kelvra::platform
