#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "platform/input_capture/monitor_layout.h"

namespace kelvra::platform {

// Whether the server lists monitors (RandR 1.5 or later).
bool serverListsMonitors(xcb_connection_t* connection);

// The active RandR monitors of `root` in the server's order, or the whole
// root window when the server lists none. The capture source and the monitor
// layout both read the list here, so screen IDs and frames agree.
std::vector<MonitorFrame> readMonitors(xcb_connection_t* connection, xcb_window_t root,
                                       bool listsMonitors);

}  // namespace kelvra::platform
