#include "platform/testing/openbox_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace kelvra::platform::testing {

bool waitForCondition(const std::function<bool()>& condition, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

OpenboxSession::OpenboxSession() {
  if (!std::getenv("DISPLAY")) {
    m_whyNot = "no X display";
    return;
  }
  char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
  if (::posix_spawnp(&m_openbox, "openbox", nullptr, nullptr, argv, environ) != 0) {
    m_openbox = 0;
    m_whyNot = "openbox is not installed";
    return;
  }
  m_connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_connection)) {
    m_whyNot = "cannot connect to the X display";
    return;
  }
  m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
  m_running = waitForCondition([&] { return !rootWindows("_NET_SUPPORTING_WM_CHECK").empty(); });
  if (!m_running) m_whyNot = "openbox did not start";
}

OpenboxSession::~OpenboxSession() {
  if (m_connection) xcb_disconnect(m_connection);
  if (m_openbox > 0) {
    ::kill(m_openbox, SIGTERM);
    ::waitpid(m_openbox, nullptr, 0);
  }
}

std::uint32_t OpenboxSession::atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(
      m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr);
  const auto value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

std::vector<std::uint32_t> OpenboxSession::rootWindows(const char* property) {
  std::vector<std::uint32_t> values;
  auto* reply = xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, m_root, atom(property), XCB_ATOM_WINDOW, 0, 1024),
      nullptr);
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

void OpenboxSession::remap(std::uint32_t window) {
  xcb_unmap_window(m_connection, window);
  xcb_map_window(m_connection, window);
  xcb_flush(m_connection);
}

std::uint32_t OpenboxSession::mapAppWindow(const std::string& instance, const std::string& wmClass) {
  const xcb_window_t window = xcb_generate_id(m_connection);
  xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 10, 10, 200, 150, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                      1, &pid);
  // WM_CLASS: two NUL-terminated strings, instance then class.
  const std::string names = instance + '\0' + wmClass + '\0';
  xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(names.size()), names.data());
  xcb_map_window(m_connection, window);
  xcb_flush(m_connection);
  auto asked = std::chrono::steady_clock::now();
  const bool managed = waitForCondition([&] {
    const auto clients = rootWindows("_NET_CLIENT_LIST");
    if (std::find(clients.begin(), clients.end(), window) != clients.end()) return true;
    if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(1)) {
      remap(window);
      asked = std::chrono::steady_clock::now();
    }
    return false;
  });
  return managed ? window : 0;
}

void OpenboxSession::activate(std::uint32_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom("_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 2;  // a pager: no focus-stealing prevention
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(m_connection, 0, m_root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(m_connection);
}

}  // namespace kelvra::platform::testing
