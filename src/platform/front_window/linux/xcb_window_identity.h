#pragma once

#include <cstdint>
#include <vector>

#include "platform/front_window/window_identity.h"

struct xcb_connection_t;

namespace kelvra::platform {

// The identity properties of each window (_GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE, WM_CLASS, _NET_WM_PID and its process's
// program), in the order given. Every request goes out before the first
// reply is read, so many windows cost one round trip. A window that has
// gone reads as empty.
std::vector<WindowIdentity> readXcbWindowIdentities(xcb_connection_t* connection,
                                                    const std::vector<std::uint32_t>& windows);

}  // namespace kelvra::platform
