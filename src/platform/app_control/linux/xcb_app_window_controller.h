#pragma once

#include "platform/app_control/app_window_controller.h"
#include "platform/app_control/linux/window_matching.h"

struct xcb_connection_t;

namespace kelvra::platform {

// Window control over X11: an application's windows are those of the window
// manager's _NET_CLIENT_LIST whose identity (resolved as the front-window
// source resolves the active window: _GTK_APPLICATION_ID, the KDE desktop
// file, WM_CLASS, the process's program) or WM_CLASS instance or class is
// the query's identifier, and, when the query has a process id, whose
// _NET_WM_PID is that one too. Minimising asks the window manager to iconify
// (ICCCM WM_CHANGE_STATE, then, where that is ignored, EWMH
// _NET_WM_STATE_HIDDEN) and checks afterwards that every window is iconic or
// hidden; it waits at most kMinimizeCheckMilliseconds per request for the
// window manager. Restoring undoes that for the windows it iconified that
// are still iconic (removing _NET_WM_STATE_HIDDEN, else mapping the window as
// ICCCM asks), without activating them. Closing asks politely
// (_NET_CLOSE_WINDOW); activating sends _NET_ACTIVE_WINDOW as a pager would,
// which focus-stealing prevention lets through. Owns its own connection.
class XcbAppWindowController final : public AppWindowController {
 public:
  // Opens a connection to `displayName` (nullptr: $DISPLAY). `registry`
  // (none: windows are known by their class) must outlive the controller.
  explicit XcbAppWindowController(const char* displayName = nullptr,
                                  const AppRegistry* registry = nullptr);
  ~XcbAppWindowController() override;
  XcbAppWindowController(const XcbAppWindowController&) = delete;
  XcbAppWindowController& operator=(const XcbAppWindowController&) = delete;

  static constexpr int kMinimizeCheckMilliseconds = 250;

  std::vector<unsigned> windowsOf(const AppWindowQuery& app) override;
  bool minimizeWindows(const AppWindowQuery& app) override;
  bool restoreWindows(const AppWindowQuery& app) override;
  bool closeWindows(const AppWindowQuery& app) override;
  bool activateWindow(unsigned window) override;
  // The identities of _NET_CLIENT_LIST's windows, resolved as the
  // front-window source resolves the active one.
  std::vector<RunningWindowApp> runningApplications() override;

  // Whether the window manager shows the window as minimised (WM_STATE
  // iconic, or _NET_WM_STATE_HIDDEN).
  bool isMinimized(unsigned window);

 private:
  unsigned atom(const char* name);
  bool sendToRoot(unsigned window, unsigned type, unsigned data0, unsigned data1, unsigned data2 = 0);
  std::vector<unsigned> clientList();
  // Waits until every window is minimised (or, `minimized` false, none is).
  bool waitUntil(const std::vector<unsigned>& windows, bool minimized);

  const AppRegistry* m_registry;
  xcb_connection_t* m_connection = nullptr;
  unsigned m_root = 0;
  // The windows each query's minimising iconified.
  HiddenWindows<unsigned> m_hidden;
};

}  // namespace kelvra::platform
