#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::platform {

// Which application's windows to act on: with a process id only that
// process's windows, else every window whose class names the application.
struct AppWindowQuery {
  std::string identifier;
  std::optional<std::int32_t> processIdentifier;
};

// Acts on another application's top-level windows through the window
// manager. Never kills a process: closing asks the application politely.
// Main thread only.
class AppWindowController {
 public:
  virtual ~AppWindowController() = default;
  // Window ids of the application, in the window manager's client order.
  virtual std::vector<unsigned> windowsOf(const AppWindowQuery& app) = 0;
  // Whether a window was found and asked to minimise.
  virtual bool minimizeWindows(const AppWindowQuery& app) = 0;
  // Whether a window was found and asked to close.
  virtual bool closeWindows(const AppWindowQuery& app) = 0;
};

// The X11 controller on `displayName` (nullptr: $DISPLAY). Without a display
// it finds no window and every action answers false.
std::unique_ptr<AppWindowController> createLinuxAppWindowController(
    const char* displayName = nullptr);

class AppRegistry;
enum class FrontWindowBackend;

// The controller that speaks to the same window system as the front-window
// source of `backend`: wlroots foreign toplevels (sway's IPC under sway), the
// KWin script, the GNOME Shell extension, else X11. `registry` must outlive it.
std::unique_ptr<AppWindowController> createSessionAppWindowController(const AppRegistry& registry,
                                                                     FrontWindowBackend backend);

}  // namespace kelvra::platform
