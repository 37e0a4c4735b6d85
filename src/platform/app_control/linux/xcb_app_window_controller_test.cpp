#include "platform/app_control/linux/xcb_app_window_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvra::platform {
namespace {

// Plays the window manager on the test's X server: owns the client list and
// receives the requests that clients send to the root window.
class WindowManagerStub {
 public:
  WindowManagerStub() {
    m_connection = xcb_connect(nullptr, nullptr);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
  }
  ~WindowManagerStub() { xcb_disconnect(m_connection); }

  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const auto value = reply->atom;
    std::free(reply);
    return value;
  }

  xcb_window_t addClient(std::uint32_t pid, const std::string& wmClass) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    m_clients.push_back(window);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(m_clients.size()), m_clients.data());
    xcb_flush(m_connection);
    return window;
  }

  // What the window manager sets when it has iconified a window.
  void markIconic(xcb_window_t window) {
    const std::uint32_t state[2] = {3, 0};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("WM_STATE"), atom("WM_STATE"), 32, 2,
                        state);
    xcb_flush(m_connection);
  }

  struct Request {
    xcb_window_t window;
    xcb_atom_t type;
    std::uint32_t data0;
    std::uint32_t data1;
  };
  std::vector<Request> requests(std::size_t expected) {
    std::vector<Request> result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (result.size() < expected && std::chrono::steady_clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
      if (!event) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        result.push_back({message->window, message->type, message->data.data32[0], message->data.data32[1]});
      }
      std::free(event);
    }
    return result;
  }

 private:
  xcb_connection_t* m_connection;
  xcb_window_t m_root;
  std::vector<xcb_window_t> m_clients;
};

TEST(XcbAppWindowController, MinimisesAndAsksToCloseTheAppsWindows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  WindowManagerStub wm;
  const auto game1 = wm.addClient(4242, std::string("game\0Game\0", 10));
  wm.addClient(77, std::string("other\0Other\0", 12));
  const auto game2 = wm.addClient(4243, std::string("game\0Game\0", 10));

  XcbAppWindowController controller;
  EXPECT_EQ(controller.windowsOf({"Game", {}}), (std::vector<unsigned>{game1, game2}));

  // This window manager does nothing: asked both ways, the answer is no.
  EXPECT_FALSE(controller.minimizeWindows({"Game", {}}));
  auto seen = wm.requests(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].window, game1);
  EXPECT_EQ(seen[0].type, wm.atom("WM_CHANGE_STATE"));
  EXPECT_EQ(seen[0].data0, 3u);
  EXPECT_EQ(seen[1].window, game2);
  EXPECT_EQ(seen[2].window, game1);
  EXPECT_EQ(seen[2].type, wm.atom("_NET_WM_STATE"));
  EXPECT_EQ(seen[2].data0, 1u);
  EXPECT_EQ(seen[2].data1, wm.atom("_NET_WM_STATE_HIDDEN"));

  // Once the window manager marks them iconic, the request counts as done.
  wm.markIconic(game1);
  wm.markIconic(game2);
  EXPECT_TRUE(controller.minimizeWindows({"Game", {}}));
  EXPECT_TRUE(controller.isMinimized(game1));
  EXPECT_EQ(wm.requests(2).size(), 2u);

  // With a process id only that process's windows count, even when another
  // instance of the same application runs.
  EXPECT_TRUE(controller.closeWindows({"Game", 4243}));
  seen = wm.requests(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].window, game2);
  EXPECT_EQ(seen[0].type, wm.atom("_NET_CLOSE_WINDOW"));

  EXPECT_FALSE(controller.minimizeWindows({"Game", 999}));
  EXPECT_FALSE(controller.closeWindows({"Missing", {}}));
}

TEST(XcbAppWindowController, WithoutDisplayAnswersFalse) {
  const auto controller = createLinuxAppWindowController(":987654");
  EXPECT_TRUE(controller->windowsOf({"Game", {}}).empty());
  EXPECT_FALSE(controller->minimizeWindows({"Game", {}}));
  EXPECT_FALSE(controller->closeWindows({"Game", 1}));
}

}  // namespace
}  // namespace kelvra::platform
