#pragma once

#include <string>
#include <vector>

#include "platform/front_window/front_window_source.h"

namespace kelvra::platform {

// What the session says about itself: its environment and which desktop
// shells answer on the session bus.
struct DesktopSession {
  std::string sessionType;     // XDG_SESSION_TYPE
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string x11Display;      // DISPLAY
  std::string currentDesktop;  // XDG_CURRENT_DESKTOP, a colon-separated list
  bool kwinOnBus = false;        // org.kde.KWin has an owner
  bool gnomeShellOnBus = false;  // org.gnome.Shell has an owner
};

// WAYLAND_DISPLAY or XDG_SESSION_TYPE says this is a Wayland session.
bool isWaylandSession();

// The session as this process sees it; the bus is asked only on Wayland.
DesktopSession currentDesktopSession();

// The front-window sources to try for `session`, best first; the first that
// connects tracks. A Wayland session never prefers X11, whose active-window
// property sees XWayland windows only. GNOME on Wayland gets its shell
// extension alone: there the X server's active window goes stale while a
// Wayland window is in front, so X11 would record wrong time.
std::vector<FrontWindowBackend> chooseFrontWindowBackends(const DesktopSession& session);

// "sway (wlroots)", "KDE Plasma (KWin)", ... for logs.
std::string frontWindowBackendName(FrontWindowBackend backend);

}  // namespace kelvra::platform
