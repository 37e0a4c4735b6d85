#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/app_control/app_window_controller.h"
#include "platform/front_window/front_window_source.h"

namespace kelvra::platform {

// Whether a window belongs to the queried application: its identity as the
// front-window layer resolves it, or one of its names as they stand (class,
// instance, app id), is the query's identifier, and, when the query has a
// process id, the window's process is that one. A process id alone never
// matches: sandboxed applications share namespace pids.
inline bool windowMatches(const AppWindowQuery& app, std::optional<std::int32_t> windowPid,
                          const FrontApplicationId& resolved,
                          std::initializer_list<std::string_view> names) {
  if (app.identifier.empty()) return false;
  if (app.processIdentifier && windowPid != app.processIdentifier) return false;
  if (resolved == app.identifier) return true;
  for (const auto name : names) {
    if (!name.empty() && name == app.identifier) return true;
  }
  return false;
}

}  // namespace kelvra::platform
