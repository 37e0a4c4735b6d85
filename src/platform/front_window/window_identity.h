#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/front_window/front_window_source.h"

namespace kelvra::platform {

class AppRegistry;

// What the window system tells about one window, read from its properties.
struct WindowIdentity {
  std::string gtkApplicationId;   // _GTK_APPLICATION_ID
  std::string kdeDesktopFile;     // _KDE_NET_WM_DESKTOP_FILE
  std::string wmClassInstance;    // WM_CLASS, first string
  std::string wmClassClass;       // WM_CLASS, second string
  std::string processExecutable;  // program name of _NET_WM_PID's executable
  std::optional<std::int32_t> processIdentifier;  // _NET_WM_PID
};

// The tracked identifier of a window: the first of _GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE, WM_CLASS against StartupWMClass, WM_CLASS as an
// entry ID, and the process executable that names a known entry; else the
// WM_CLASS class; else none. Only known IDs come from the registry, so a
// window cannot make the tracker record an arbitrary desktop-file name.
FrontApplicationId resolveApplicationId(const WindowIdentity& window, const AppRegistry& registry);

// The names a window without a desktop entry goes by (its WM_CLASS instance
// and class, each once) when `resolved` is such a window's identifier; empty
// when a desktop entry claims it.
std::vector<std::string> classOnlyNames(const WindowIdentity& window, const FrontApplicationId& resolved,
                                        const AppRegistry& registry);

// An application with a window open now, as the tracker records it.
struct RunningWindowApp {
  std::string identifier;
  std::vector<std::string> windowClassNames;  // as classOnlyNames()
  friend bool operator==(const RunningWindowApp&, const RunningWindowApp&) = default;
};

// The tracked identifier of a Wayland window from its app id (which names the
// desktop entry for well-behaved clients and is the X class for XWayland
// windows) and, where the compositor tells the process, its executable: the
// same rule, with the app id in the places of the desktop-file name and class.
FrontApplicationId resolveWaylandApplicationId(const std::string& appId, const std::string& processExecutable,
                                               const AppRegistry& registry);

// The program name of a running process (its executable's file name, else
// its comm name); empty when the process is gone. The path is built from the
// number, never from a name.
std::string processExecutableName(std::uint32_t pid);

}  // namespace kelvra::platform
