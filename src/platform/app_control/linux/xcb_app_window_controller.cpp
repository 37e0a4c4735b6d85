#include "platform/app_control/linux/xcb_app_window_controller.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace kelvra::platform {
namespace {

constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint32_t kNetWmStateAdd = 1;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

XcbAppWindowController::XcbAppWindowController(const char* displayName) {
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

std::vector<unsigned> XcbAppWindowController::windowsOf(const AppWindowQuery& app) {
  std::vector<unsigned> result;
  if (!m_connection || !m_root) return result;
  const auto clientList = atom("_NET_CLIENT_LIST");
  const auto pidAtom = atom("_NET_WM_PID");
  Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, m_root, clientList, XCB_ATOM_WINDOW, 0, 65536),
      nullptr));
  if (!list || list->format != 32) return result;
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
  const int count = xcb_get_property_value_length(list.get()) / 4;
  for (int i = 0; i < count; ++i) {
    const xcb_window_t window = windows[i];
    if (app.processIdentifier) {
      Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(
          m_connection, xcb_get_property(m_connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
      if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4 &&
          *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())) ==
              static_cast<std::uint32_t>(*app.processIdentifier)) {
        result.push_back(window);
      }
      continue;
    }
    Reply<xcb_get_property_reply_t> cls(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr));
    if (!cls || cls->format != 8) continue;
    const auto* data = static_cast<const char*>(xcb_get_property_value(cls.get()));
    const std::string value(data, static_cast<std::size_t>(xcb_get_property_value_length(cls.get())));
    const auto nul = value.find('\0');
    const std::string instance = value.substr(0, nul);
    std::string className = nul == std::string::npos ? std::string() : value.substr(nul + 1);
    if (const auto end = className.find('\0'); end != std::string::npos) className.resize(end);
    if (instance == app.identifier || className == app.identifier) result.push_back(window);
  }
  return result;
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

bool XcbAppWindowController::waitUntilMinimized(const std::vector<unsigned>& windows) {
  // The window manager answers asynchronously; a refusal shows as no change.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMinimizeCheckMilliseconds);
  for (;;) {
    bool all = true;
    for (auto window : windows) all = all && isMinimized(window);
    if (all) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool XcbAppWindowController::minimizeWindows(const AppWindowQuery& app) {
  const auto windows = windowsOf(app);
  if (windows.empty()) return false;
  const auto changeState = atom("WM_CHANGE_STATE");
  bool sent = false;
  for (auto window : windows) sent = sendToRoot(window, changeState, kIconicState, 0) || sent;
  xcb_flush(m_connection);
  if (!sent) return false;
  if (waitUntilMinimized(windows)) return true;
  // Some window managers ignore the ICCCM request but take the EWMH one.
  const auto netState = atom("_NET_WM_STATE");
  const auto hidden = atom("_NET_WM_STATE_HIDDEN");
  for (auto window : windows) sendToRoot(window, netState, kNetWmStateAdd, hidden, kSourcePager);
  xcb_flush(m_connection);
  return waitUntilMinimized(windows);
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

std::unique_ptr<AppWindowController> createLinuxAppWindowController(const char* displayName) {
  return std::make_unique<XcbAppWindowController>(displayName);
}

}  // namespace kelvra::platform
