// Minimising and raising against a real window manager (openbox) on the
// test's X server. Skips where openbox is not installed.

#include <gtest/gtest.h>

#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/app_control/linux/xcb_app_window_controller.h"

extern char** environ;

namespace kelvra::platform {
namespace {

// Generous: openbox reads its theme and menus before it manages anything, and
// a busy machine can take seconds for that.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A connection of the test's own: the window to act on and root properties.
class Display {
 public:
  Display() : m_connection(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
  }
  ~Display() { xcb_disconnect(m_connection); }

  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const auto value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return value;
  }

  std::vector<std::uint32_t> rootWindows(const char* property) {
    std::vector<std::uint32_t> values;
    auto* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, atom(property), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
  }

  xcb_window_t mapAppWindow(const std::string& wmClass) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 10, 10, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_map_window(m_connection, window);
    xcb_flush(m_connection);
    return window;
  }

  // A map request that reached openbox while it was still starting can be
  // lost: ask again.
  void remap(xcb_window_t window) {
    xcb_unmap_window(m_connection, window);
    xcb_map_window(m_connection, window);
    xcb_flush(m_connection);
  }

 private:
  xcb_connection_t* m_connection;
  xcb_window_t m_root;
};

class Openbox {
 public:
  bool start() {
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    if (::posix_spawnp(&m_pid, "openbox", nullptr, nullptr, argv, environ) != 0) m_pid = 0;
    return m_pid > 0;
  }
  ~Openbox() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }

 private:
  pid_t m_pid = 0;
};

// Maps a window and waits until openbox manages it (asking again when a map
// request was lost while openbox was starting).
bool mapManaged(Display& display, xcb_window_t window) {
  auto asked = std::chrono::steady_clock::now();
  return waitFor([&] {
    const auto clients = display.rootWindows("_NET_CLIENT_LIST");
    if (std::find(clients.begin(), clients.end(), window) != clients.end()) return true;
    if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(1)) {
      display.remap(window);
      asked = std::chrono::steady_clock::now();
    }
    return false;
  });
}

// A test's own openbox and a connection of its own to the display.
class XcbAppWindowControllerUnderOpenbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!openbox.start()) GTEST_SKIP() << "openbox is not installed";
    display.emplace();
    ASSERT_TRUE(waitFor([&] { return !display->rootWindows("_NET_SUPPORTING_WM_CHECK").empty(); }))
        << "openbox did not start";
  }

  Openbox openbox;
  std::optional<Display> display;
};

TEST_F(XcbAppWindowControllerUnderOpenbox, HidesOnlyTheBlockedAppAndBringsItBack) {
  // Two sandboxed applications reporting the same namespace pid (ours here).
  const auto game = display->mapAppWindow(std::string("game\0Game\0", 10));
  const auto chat = display->mapAppWindow(std::string("chat\0Chat\0", 10));
  ASSERT_TRUE(mapManaged(*display, game)) << "openbox did not manage the window";
  ASSERT_TRUE(mapManaged(*display, chat)) << "openbox did not manage the window";

  XcbAppWindowController controller;
  EXPECT_EQ(controller.windowsOf({"Game", ::getpid()}), std::vector<unsigned>{game});
  ASSERT_TRUE(controller.minimizeWindows({"Game", ::getpid()}));
  EXPECT_TRUE(controller.isMinimized(game));
  EXPECT_FALSE(controller.isMinimized(chat));

  // The block went: the window comes back.
  ASSERT_TRUE(controller.restoreWindows({"Game", ::getpid()}));
  EXPECT_TRUE(waitFor([&] { return !controller.isMinimized(game); }));
  // Back without taking the focus from the window the user works in.
  EXPECT_NE(display->rootWindows("_NET_ACTIVE_WINDOW"), std::vector<std::uint32_t>{game});
  EXPECT_FALSE(controller.restoreWindows({"Game", ::getpid()}));

  ASSERT_TRUE(controller.minimizeWindows({"Game", ::getpid()}));
  ASSERT_TRUE(controller.activateWindow(game));  // the user brings it back meanwhile
  ASSERT_TRUE(waitFor([&] { return !controller.isMinimized(game); }));
  ASSERT_TRUE(controller.minimizeWindows({"Chat", std::nullopt}));
  EXPECT_FALSE(controller.restoreWindows({"Game", ::getpid()}));  // nothing of ours is hidden
  EXPECT_TRUE(controller.isMinimized(chat));
}

TEST_F(XcbAppWindowControllerUnderOpenbox, MinimisesTheAppsWindowAndRaisesOurOwn) {
  const auto window = display->mapAppWindow(std::string("hidetest\0Hidetest\0", 18));
  ASSERT_TRUE(mapManaged(*display, window)) << "openbox did not manage the window";

  XcbAppWindowController controller;
  EXPECT_EQ(controller.windowsOf({"hidetest", ::getpid()}), std::vector<unsigned>{window});
  EXPECT_FALSE(controller.isMinimized(window));
  EXPECT_TRUE(controller.minimizeWindows({"hidetest", ::getpid()}));
  EXPECT_TRUE(controller.isMinimized(window));

  // Bringing a window forward restores it and makes it the active one.
  EXPECT_TRUE(controller.activateWindow(window));
  EXPECT_TRUE(waitFor([&] {
    const auto active = display->rootWindows("_NET_ACTIVE_WINDOW");
    return !controller.isMinimized(window) && active.size() == 1 && active[0] == window;
  }));
}

}  // namespace
}  // namespace kelvra::platform
