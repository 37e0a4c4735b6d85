#pragma once

#include "platform/app_control/app_window_controller.h"

struct xcb_connection_t;

namespace kelvra::platform {

// Window control over X11: an application's windows are found through the
// window manager's _NET_CLIENT_LIST, by _NET_WM_PID when the query has a
// process id (no second lookup), else by WM_CLASS instance or class name.
// Minimising asks the window manager to iconify (WM_CHANGE_STATE); closing
// asks it to close politely (_NET_CLOSE_WINDOW). Owns its own connection.
class XcbAppWindowController final : public AppWindowController {
 public:
  // Opens a connection to `displayName` (nullptr: $DISPLAY).
  explicit XcbAppWindowController(const char* displayName = nullptr);
  ~XcbAppWindowController() override;
  XcbAppWindowController(const XcbAppWindowController&) = delete;
  XcbAppWindowController& operator=(const XcbAppWindowController&) = delete;

  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;

 private:
  unsigned atom(const char* name);
  bool sendToRoot(unsigned window, unsigned type, unsigned data0, unsigned data1);

  xcb_connection_t* m_connection = nullptr;
  unsigned m_root = 0;
};

}  // namespace kelvra::platform
