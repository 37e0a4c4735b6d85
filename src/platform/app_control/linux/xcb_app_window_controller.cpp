#include "platform/app_control/linux/xcb_app_window_controller.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/app_control/linux/window_matching.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/linux/xcb_window_identity.h"

namespace kelvra::platform {
namespace {

constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint32_t kNetWmStateRemove = 0;
constexpr std::uint32_t kNetWmStateAdd = 1;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

XcbAppWindowController::XcbAppWindowController(const char* displayName, const AppRegistry* registry)
    : m_registry(registry) {
  int screenNumber = 0;
  m_connection = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(m_connection)) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  auto iterator = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
  for (int i = 0; i < screenNumber && iterator.rem; ++i) xcb_screen_next(&iterator);
  if (iterator.rem) m_root = iterator.data->root;
}

XcbAppWindowController::~XcbAppWindowController() {
  if (m_connection) xcb_disconnect(m_connection);
}

unsigned XcbAppWindowController::atom(const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : static_cast<unsigned>(XCB_ATOM_NONE);
}

std::vector<unsigned> XcbAppWindowController::clientList() {
  std::vector<unsigned> result;
  if (!m_connection || !m_root) return result;
  Reply<xcb_get_property_reply_t> list(
      xcb_get_property_reply(m_connection,
                             xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"),
                                              XCB_ATOM_WINDOW, 0, 65536),
                             nullptr));
  if (!list || list->format != 32) return result;
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
  result.assign(windows, windows + xcb_get_property_value_length(list.get()) / 4);
  return result;
}

std::vector<unsigned> XcbAppWindowController::windowsOf(const AppWindowQuery& app) {
  const auto clients = clientList();
  const auto identities = readXcbWindowIdentities(m_connection, clients);
  static const FakeAppRegistry noRegistry;
  const AppRegistry& registry = m_registry ? *m_registry : noRegistry;
  std::vector<unsigned> result;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    const auto& identity = identities[i];
    if (windowMatches(app, identity.processIdentifier, resolveApplicationId(identity, registry),
                      {identity.wmClassInstance, identity.wmClassClass})) {
      result.push_back(clients[i]);
    }
  }
  return result;
}

std::vector<RunningWindowApp> XcbAppWindowController::runningApplications() {
  const auto clients = clientList();
  const auto identities = readXcbWindowIdentities(m_connection, clients);
  static const FakeAppRegistry noRegistry;
  const AppRegistry& registry = m_registry ? *m_registry : noRegistry;
  std::vector<RunningWindowApp> apps;
  for (const auto& identity : identities) {
    const auto resolved = resolveApplicationId(identity, registry);
    if (!resolved) continue;
    const bool known = std::any_of(apps.begin(), apps.end(),
                                   [&](const RunningWindowApp& app) { return app.identifier == *resolved; });
    if (!known) apps.push_back({*resolved, classOnlyNames(identity, resolved, registry)});
  }
  return apps;
}

bool XcbAppWindowController::sendToRoot(unsigned window, unsigned type, unsigned data0, unsigned data1,
                                        unsigned data2) {
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  event.data.data32[0] = data0;
  event.data.data32[1] = data1;
  event.data.data32[2] = data2;
  const auto cookie = xcb_send_event_checked(
      m_connection, 0, m_root,
      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
      reinterpret_cast<const char*>(&event));
  Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
  return !error;
}

bool XcbAppWindowController::isMinimized(unsigned window) {
  if (!m_connection) return false;
  const auto wmState = atom("WM_STATE");
  Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, window, wmState, wmState, 0, 2), nullptr));
  if (state && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4 &&
      *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) == kIconicState) {
    return true;
  }
  const auto hidden = atom("_NET_WM_STATE_HIDDEN");
  Reply<xcb_get_property_reply_t> netState(xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
      nullptr));
  if (!netState || netState->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(netState.get()));
  const int count = xcb_get_property_value_length(netState.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == hidden) return true;
  }
  return false;
}

bool XcbAppWindowController::waitUntil(const std::vector<unsigned>& windows, bool minimized) {
  // The window manager answers asynchronously; a refusal shows as no change.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMinimizeCheckMilliseconds);
  for (;;) {
    const bool done = std::all_of(windows.begin(), windows.end(), [&](unsigned window) {
      return isMinimized(window) == minimized;
    });
    if (done) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool XcbAppWindowController::minimizeWindows(const AppWindowQuery& app) {
  const auto windows = windowsOf(app);
  if (windows.empty()) return false;
  std::vector<unsigned> shown;
  for (auto window : windows) {
    if (!isMinimized(window)) shown.push_back(window);
  }
  const auto changeState = atom("WM_CHANGE_STATE");
  bool sent = false;
  for (auto window : windows) sent = sendToRoot(window, changeState, kIconicState, 0) || sent;
  xcb_flush(m_connection);
  if (!sent) return false;
  bool minimized = waitUntil(windows, true);
  if (!minimized) {
    // Some window managers ignore the ICCCM request but take the EWMH one.
    const auto netState = atom("_NET_WM_STATE");
    const auto hidden = atom("_NET_WM_STATE_HIDDEN");
    for (auto window : windows) sendToRoot(window, netState, kNetWmStateAdd, hidden, kSourcePager);
    xcb_flush(m_connection);
    minimized = waitUntil(windows, true);
  }
  // Only what was on screen and is minimised now is ours to bring back.
  std::erase_if(shown, [&](unsigned window) { return !isMinimized(window); });
  m_hidden.add(app, shown);
  return minimized;
}

bool XcbAppWindowController::restoreWindows(const AppWindowQuery& app) {
  const auto ours = m_hidden.take(app);
  if (ours.empty()) return false;
  const auto clients = clientList();
  std::vector<unsigned> windows;
  for (auto window : ours) {
    // Gone, or brought back by the user meanwhile: not ours to touch.
    if (std::find(clients.begin(), clients.end(), window) != clients.end() && isMinimized(window)) {
      windows.push_back(window);
    }
  }
  if (windows.empty()) return false;
  const auto netState = atom("_NET_WM_STATE");
  const auto hidden = atom("_NET_WM_STATE_HIDDEN");
  for (auto window : windows) sendToRoot(window, netState, kNetWmStateRemove, hidden, kSourcePager);
  xcb_flush(m_connection);
  if (!waitUntil(windows, false)) {
    // ICCCM: mapping an iconic window asks for its normal state again.
    for (auto window : windows) {
      if (isMinimized(window)) xcb_map_window(m_connection, window);
    }
    xcb_flush(m_connection);
    waitUntil(windows, false);
  }
  return std::any_of(windows.begin(), windows.end(),
                     [&](unsigned window) { return !isMinimized(window); });
}

bool XcbAppWindowController::activateWindow(unsigned window) {
  if (!m_connection || !m_root || window == 0) return false;
  const bool sent = sendToRoot(window, atom("_NET_ACTIVE_WINDOW"), kSourcePager, XCB_CURRENT_TIME, 0);
  xcb_flush(m_connection);
  return sent;
}

bool XcbAppWindowController::closeWindows(const AppWindowQuery& app) {
  const auto windows = windowsOf(app);
  if (windows.empty()) return false;
  const auto close = atom("_NET_CLOSE_WINDOW");
  bool sent = false;
  for (auto window : windows) sent = sendToRoot(window, close, XCB_CURRENT_TIME, kSourcePager) || sent;
  xcb_flush(m_connection);
  return sent;
}

std::unique_ptr<AppWindowController> createLinuxAppWindowController(const char* displayName,
                                                                    const AppRegistry* registry) {
  return std::make_unique<XcbAppWindowController>(displayName, registry);
}

}  // namespace kelvra::platform
