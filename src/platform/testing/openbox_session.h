#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace kelvra::platform::testing {

// A real window manager, openbox, on the test's X server ($DISPLAY), and a
// connection of the test's own that maps application windows under it.
// Keeps xcb out of the tests that use it.
class OpenboxSession {
 public:
  // Starts openbox and waits (generously: it reads its theme and menus
  // first) until it manages the screen; see isRunning().
  OpenboxSession();
  ~OpenboxSession();
  OpenboxSession(const OpenboxSession&) = delete;
  OpenboxSession& operator=(const OpenboxSession&) = delete;

  // False without a display or without openbox: the caller skips.
  bool isRunning() const { return m_running; }
  const std::string& whyNotRunning() const { return m_whyNot; }

  // Maps a window with WM_CLASS `instance` and `wmClass` and this process's
  // _NET_WM_PID, and waits until openbox manages it (asking again when a
  // map request was lost while openbox was starting); 0 when it never did.
  std::uint32_t mapAppWindow(const std::string& instance, const std::string& wmClass);
  // Asks openbox, as a pager would, to make the window the active one.
  void activate(std::uint32_t window);
  // A window list on the root window (_NET_CLIENT_LIST, _NET_ACTIVE_WINDOW, ...).
  std::vector<std::uint32_t> rootWindows(const char* property);

 private:
  std::uint32_t atom(const char* name);
  void remap(std::uint32_t window);

  xcb_connection_t* m_connection = nullptr;
  std::uint32_t m_root = 0;
  pid_t m_openbox = 0;
  bool m_running = false;
  std::string m_whyNot;
};

// Waits for `condition` up to `milliseconds`, looking every 10 ms.
bool waitForCondition(const std::function<bool()>& condition, int milliseconds = 30000);

}  // namespace kelvra::platform::testing
