#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// The windows a controller hid, per query, for restoreWindows() to bring
// back: each window once, taken out whole.
template <typename Id>
class HiddenWindows {
 public:
  void add(const AppWindowQuery& app, const std::vector<Id>& ids) {
    if (ids.empty()) return;
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& held) { return held.first == app; });
    if (entry == m_entries.end()) entry = m_entries.insert(m_entries.end(), {app, {}});
    for (const auto& id : ids) {
      if (std::find(entry->second.begin(), entry->second.end(), id) == entry->second.end()) entry->second.push_back(id);
    }
  }
  std::vector<Id> take(const AppWindowQuery& app) {
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& held) { return held.first == app; });
    if (entry == m_entries.end()) return {};
    auto ids = std::move(entry->second);
    m_entries.erase(entry);
    return ids;
  }

 private:
  std::vector<std::pair<AppWindowQuery, std::vector<Id>>> m_entries;
};

}  // namespace kelvra::platform
