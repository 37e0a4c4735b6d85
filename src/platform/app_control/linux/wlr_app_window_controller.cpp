#include "platform/app_control/linux/wlr_app_window_controller.h"

#include "platform/front_window/window_identity.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wlr_toplevel_list.h"

namespace kelvra::platform {

WlrAppWindowController::WlrAppWindowController(const AppRegistry& registry, const std::string& displayName,
                                               const std::string& swaySocket)
    : m_registry(registry),
      m_toplevels(std::make_unique<WlrToplevelList>(displayName)),
      m_sway(std::make_unique<SwayIpc>(swaySocket)) {}

WlrAppWindowController::~WlrAppWindowController() = default;

bool WlrAppWindowController::isAvailable() const { return m_toplevels->isAvailable() || m_sway->isAvailable(); }

bool WlrAppWindowController::matches(const std::string& appId, const AppWindowQuery& app) const {
  if (appId.empty() || app.identifier.empty()) return false;
  return appId == app.identifier || resolveWaylandApplicationId(appId, {}, m_registry) == app.identifier;
}

std::optional<std::vector<std::int64_t>> WlrAppWindowController::swayWindowsOf(const AppWindowQuery& app) const {
  if (!m_sway->isAvailable()) return std::nullopt;
  const auto windows = m_sway->windows();
  if (!windows) return std::nullopt;
  std::vector<std::int64_t> result;
  for (const auto& window : *windows) {
    const bool wanted = app.processIdentifier ? window.pid == *app.processIdentifier : matches(window.appId, app);
    if (wanted) result.push_back(window.conId);
  }
  return result;
}

std::vector<unsigned> WlrAppWindowController::windowsOf(const AppWindowQuery& app) {
  std::vector<unsigned> result;
  if (const auto sway = swayWindowsOf(app)) {
    for (const auto conId : *sway) result.push_back(static_cast<unsigned>(conId));
    return result;
  }
  m_toplevels->sync();
  for (const auto& toplevel : m_toplevels->toplevels()) {
    if (matches(toplevel.appId, app)) result.push_back(static_cast<unsigned>(toplevel.id));
  }
  return result;
}

bool WlrAppWindowController::minimizeWindows(const AppWindowQuery& app) {
  if (const auto sway = swayWindowsOf(app)) {
    bool hidden = false;
    for (const auto conId : *sway) hidden = m_sway->runOnWindow(conId, "move scratchpad") || hidden;
    return hidden;
  }
  const auto ids = windowsOf(app);
  for (const auto id : ids) m_toplevels->requestMinimize(id);
  if (ids.empty() || !m_toplevels->sync()) return false;
  // Only what the compositor says is minimised counts.
  for (const auto& toplevel : m_toplevels->toplevels()) {
    if (toplevel.minimized && matches(toplevel.appId, app)) return true;
  }
  return false;
}

bool WlrAppWindowController::closeWindows(const AppWindowQuery& app) {
  bool asked = false;
  if (const auto sway = swayWindowsOf(app)) {
    // sway's kill asks the window to close, as the protocol's close does.
    for (const auto conId : *sway) asked = m_sway->runOnWindow(conId, "kill") || asked;
    return asked;
  }
  for (const auto id : windowsOf(app)) asked = m_toplevels->requestClose(id) || asked;
  return asked;
}

}  // namespace kelvra::platform
