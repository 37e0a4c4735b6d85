#pragma once

#include "platform/app_control/app_window_controller.h"

struct xcb_connection_t;

namespace kelvra::platform {

// Window control over X11: an application's windows are found through the
// window manager's _NET_CLIENT_LIST, by _NET_WM_PID when the query has a
// process id (no second lookup), else by WM_CLASS instance or class name.
// Minimising asks the window manager to iconify (ICCCM WM_CHANGE_STATE, then,
// where that is ignored, EWMH _NET_WM_STATE_HIDDEN) and checks afterwards
// that every window is iconic or hidden; it waits at most
// kMinimizeCheckMilliseconds per request for the window manager. Closing asks
// politely (_NET_CLOSE_WINDOW); activating sends _NET_ACTIVE_WINDOW as a
// pager would, which focus-stealing prevention lets through. Owns its own
// connection.
class XcbAppWindowController final : public AppWindowController {
 public:
  // Opens a connection to `displayName` (nullptr: $DISPLAY).
  explicit XcbAppWindowController(const char* displayName = nullptr);
  ~XcbAppWindowController() override;
  XcbAppWindowController(const XcbAppWindowController&) = delete;
  XcbAppWindowController& operator=(const XcbAppWindowController&) = delete;

  static constexpr int kMinimizeCheckMilliseconds = 250;

  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;
  bool activateWindow(unsigned window) override;

  // Whether the window manager shows the window as minimised (WM_STATE
  // iconic, or _NET_WM_STATE_HIDDEN).
  bool isMinimized(unsigned window);

 private:
  unsigned atom(const char* name);
  bool sendToRoot(unsigned window, unsigned type, unsigned data0, unsigned data1, unsigned data2 = 0);
  bool waitUntilMinimized(const std::vector<unsigned>& windows);

  xcb_connection_t* m_connection = nullptr;
  unsigned m_root = 0;
};

}  // namespace kelvra::platform
