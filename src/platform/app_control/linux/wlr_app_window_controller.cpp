#include "platform/app_control/linux/wlr_app_window_controller.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "base/log.h"
#include "platform/app_control/linux/window_matching.h"
#include "platform/front_window/window_identity.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wlr_toplevel_list.h"

namespace kelvra::platform {

namespace {

constexpr const char* kWlrLogComponent = "AppWindows";

// Text that may stand between double quotes of a sway command: no quote,
// escape, separator or control character can end the argument early.
bool isPlainArgument(const std::string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == ',' || c == ';';
  });
}

}  // namespace

WlrAppWindowController::WlrAppWindowController(const AppRegistry& registry, const std::string& displayName,
                                               const std::string& swaySocket)
    : m_registry(registry),
      m_toplevels(std::make_unique<WlrToplevelList>(displayName)),
      m_sway(std::make_unique<SwayIpc>(swaySocket)) {}

WlrAppWindowController::~WlrAppWindowController() = default;

bool WlrAppWindowController::isAvailable() const { return m_toplevels->isAvailable() || m_sway->isAvailable(); }

AppHidePlace WlrAppWindowController::hidePlace() const {
  return m_sway->isAvailable() ? AppHidePlace::scratchpad : AppHidePlace::minimized;
}

bool WlrAppWindowController::matches(const std::string& appId, std::optional<std::int32_t> pid,
                                     const AppWindowQuery& app) const {
  if (appId.empty()) return false;
  return windowMatches(app, pid, resolveWaylandApplicationId(appId, {}, m_registry), {appId});
}

std::optional<std::vector<SwayWindow>> WlrAppWindowController::swayWindowsOf(
    const AppWindowQuery& app) const {
  if (!m_sway->isAvailable()) return std::nullopt;
  auto windows = m_sway->windows();
  if (!windows) return std::nullopt;
  std::erase_if(*windows,
                [&](const SwayWindow& window) { return !matches(window.appId, window.pid, app); });
  return windows;
}

std::vector<unsigned> WlrAppWindowController::windowsOf(const AppWindowQuery& app) {
  std::vector<unsigned> result;
  if (const auto sway = swayWindowsOf(app)) {
    for (const auto& window : *sway) result.push_back(static_cast<unsigned>(window.conId));
    return result;
  }
  m_toplevels->sync();
  // The protocol tells no process: the app id alone names the application.
  const AppWindowQuery byAppId{app.identifier, std::nullopt};
  for (const auto& toplevel : m_toplevels->toplevels()) {
    if (matches(toplevel.appId, std::nullopt, byAppId))
      result.push_back(static_cast<unsigned>(toplevel.id));
  }
  return result;
}

bool WlrAppWindowController::minimizeWindows(const AppWindowQuery& app) {
  if (const auto sway = swayWindowsOf(app)) {
    bool hidden = false;
    for (const auto& window : *sway) {
      if (window.isInScratchpad()) continue;
      if (!m_sway->runOnWindow(window.conId, "move scratchpad")) continue;
      hidden = true;
      m_hidden.push_back({app, static_cast<std::uint64_t>(window.conId), window.workspace,
                          window.workspaceNumber, window.floating});
    }
    return hidden;
  }
  const auto ids = windowsOf(app);
  std::vector<std::uint64_t> shown;
  for (const auto& toplevel : m_toplevels->toplevels()) {
    if (!toplevel.minimized && std::find(ids.begin(), ids.end(), toplevel.id) != ids.end())
      shown.push_back(toplevel.id);
  }
  for (const auto id : ids) m_toplevels->requestMinimize(id);
  if (ids.empty() || !m_toplevels->sync()) return false;
  // Only what the compositor says is minimised counts.
  bool minimized = false;
  for (const auto& toplevel : m_toplevels->toplevels()) {
    if (!toplevel.minimized || std::find(ids.begin(), ids.end(), toplevel.id) == ids.end())
      continue;
    minimized = true;
    if (std::find(shown.begin(), shown.end(), toplevel.id) != shown.end())
      m_hidden.push_back({app, toplevel.id});
  }
  return minimized;
}

bool WlrAppWindowController::restoreFromScratchpad(const Hidden& hidden,
                                                   const std::vector<SwayWindow>& windows) const {
  const auto window =
      std::find_if(windows.begin(), windows.end(), [&](const SwayWindow& candidate) {
        return static_cast<std::uint64_t>(candidate.conId) == hidden.id;
      });
  // Gone, or shown again by the user meanwhile: not ours to move.
  if (window == windows.end() || !window->isInScratchpad()) return false;
  std::string workspace;
  if (isPlainArgument(hidden.workspace)) {
    workspace = "\"" + hidden.workspace + "\"";
  } else if (hidden.workspaceNumber >= 0) {
    workspace = "number " + std::to_string(hidden.workspaceNumber);
  } else {
    logLine(kWlrLogComponent,
            "A window hidden in sway's scratchpad has a workspace it cannot be moved back to",
            LogLevel::Warning);
    return false;
  }
  // Moved out of the scratchpad it is floating, in the place and size it
  // had, and still a scratchpad window: a tiled one is tiled again (which
  // makes it an ordinary window); a floating one stays as it is, since
  // toggling floating would lose its place and size to sway's centring.
  std::string command = "move container to workspace " + workspace;
  if (!hidden.floating) command += ", floating disable";
  return m_sway->runOnWindow(static_cast<std::int64_t>(hidden.id), command);
}

bool WlrAppWindowController::restoreWindows(const AppWindowQuery& app) {
  std::vector<Hidden> ours;
  std::erase_if(m_hidden, [&](const Hidden& hidden) {
    if (!(hidden.app == app)) return false;
    ours.push_back(hidden);
    return true;
  });
  if (ours.empty()) return false;
  bool restored = false;
  if (m_sway->isAvailable()) {
    const auto windows = m_sway->windows();
    if (!windows) return false;
    for (const auto& hidden : ours) restored = restoreFromScratchpad(hidden, *windows) || restored;
    return restored;
  }
  m_toplevels->sync();
  for (const auto& toplevel : m_toplevels->toplevels()) {
    const bool hiddenByUs = std::any_of(
        ours.begin(), ours.end(), [&](const Hidden& hidden) { return hidden.id == toplevel.id; });
    if (hiddenByUs && toplevel.minimized)
      restored = m_toplevels->requestUnminimize(toplevel.id) || restored;
  }
  return restored && m_toplevels->sync();
}

bool WlrAppWindowController::closeWindows(const AppWindowQuery& app) {
  bool asked = false;
  if (const auto sway = swayWindowsOf(app)) {
    // sway's kill asks the window to close, as the protocol's close does.
    for (const auto& window : *sway) asked = m_sway->runOnWindow(window.conId, "kill") || asked;
    return asked;
  }
  for (const auto id : windowsOf(app)) asked = m_toplevels->requestClose(id) || asked;
  return asked;
}

bool WlrAppWindowController::floatOwnWindowsWithoutFocus(const std::string& title) {
  // The title goes into a regular expression: letters, digits and blanks only.
  const bool plainTitle =
      !title.empty() && std::all_of(title.begin(), title.end(),
                                    [](unsigned char c) { return std::isalnum(c) || c == ' '; });
  if (!m_sway->isAvailable() || !plainTitle) return false;
  // Criteria on our own process and the whole title, so no other window is
  // touched; they hold for windows that appear from now on.
  const std::string criteria = "[pid=" + std::to_string(::getpid()) + " title=\"^" + title + "$\"]";
  const bool floats = m_sway->run("for_window " + criteria + " floating enable");
  const bool unfocused = m_sway->run("no_focus " + criteria);
  return floats && unfocused;
}

}  // namespace kelvra::platform
