// Minimising and raising against a real window manager (openbox) on the
// test's X server. Skips where openbox is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/app_control/linux/xcb_app_window_controller.h"
#include "platform/testing/openbox_session.h"

namespace kelvra::platform {
namespace {

using testing::OpenboxSession;
bool waitFor(const std::function<bool()>& condition) { return testing::waitForCondition(condition); }

// A test's own openbox and a connection of its own to the display.
class XcbAppWindowControllerUnderOpenbox : public ::testing::Test {
 protected:
  void SetUp() override {
    display.emplace();
    if (!display->isRunning()) GTEST_SKIP() << display->whyNotRunning();
  }

  std::optional<OpenboxSession> display;
};

TEST_F(XcbAppWindowControllerUnderOpenbox, HidesOnlyTheBlockedAppAndBringsItBack) {
  // Two sandboxed applications reporting the same namespace pid (ours here).
  const auto game = display->mapAppWindow("game", "Game");
  const auto chat = display->mapAppWindow("chat", "Chat");
  ASSERT_NE(game, 0u) << "openbox did not manage the window";
  ASSERT_NE(chat, 0u) << "openbox did not manage the window";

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
  const auto window = display->mapAppWindow("hidetest", "Hidetest");
  ASSERT_NE(window, 0u) << "openbox did not manage the window";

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
