#include "platform/app_control/linux/wlr_app_window_controller.h"

#include <gtest/gtest.h>

#include "platform/app_registry/app_registry.h"
#include "platform/testing/sway_session.h"
#include "platform/wayland/sway_ipc.h"
#include "tests/support/event_waits.h"

namespace kelvra::platform {
namespace {

using kelvra::testing::waitUntil;
using testing::SwaySession;

TEST(WlrAppWindowController, HidesAndClosesAnApplicationsWindowsUnderSway) {
  SwaySession sway;
  ASSERT_TRUE(sway.isRunning()) << "runs in a headless sway session";
  FakeAppRegistry apps({{"firefox-esr", "Firefox ESR", "", {}, "Firefox-esr", ""}});
  ASSERT_TRUE(sway.openWindow(QStringLiteral("Firefox-esr")));
  ASSERT_TRUE(sway.openWindow(QStringLiteral("org.example.Notes")));
  ASSERT_TRUE(sway.openWindow(QStringLiteral("org.example.Notes")));

  WlrAppWindowController windows(apps);
  ASSERT_TRUE(windows.isAvailable());
  EXPECT_EQ(windows.windowsOf({"org.example.Notes", std::nullopt}).size(), 2u);
  // The tracked id of an XWayland-style class finds its window.
  EXPECT_EQ(windows.windowsOf({"firefox-esr", std::nullopt}).size(), 1u);
  EXPECT_TRUE(windows.windowsOf({"org.example.Absent", std::nullopt}).empty());
  EXPECT_FALSE(windows.minimizeWindows({"org.example.Absent", std::nullopt}));

  // Hiding: sway has no minimised state; the windows go to the scratchpad.
  ASSERT_TRUE(windows.minimizeWindows({"firefox-esr", std::nullopt}));
  EXPECT_TRUE(sway.isInScratchpad(QStringLiteral("Firefox-esr")));
  EXPECT_FALSE(sway.isInScratchpad(QStringLiteral("org.example.Notes")));

  // A process id narrows the query to that process's windows.
  const auto pid = static_cast<std::int32_t>(sway.pidOf(QStringLiteral("org.example.Notes")));
  ASSERT_GT(pid, 0);
  EXPECT_EQ(windows.windowsOf({"org.example.Notes", pid}).size(), 1u);
  ASSERT_TRUE(windows.closeWindows({"org.example.Notes", pid}));
  ASSERT_TRUE(waitUntil([&] { return sway.windowCount(QStringLiteral("org.example.Notes")) == 1; }));
  kelvra::testing::pumpFor(100);
  EXPECT_EQ(sway.windowCount(QStringLiteral("org.example.Notes")), 1);
}

std::optional<SwayWindow> swayWindow(const std::string& appId) {
  for (const auto& window : SwayIpc().windows().value_or(std::vector<SwayWindow>{})) {
    if (window.appId == appId) return window;
  }
  return std::nullopt;
}

TEST(WlrAppWindowController, HidesOnlyTheBlockedAppAndPutsItBackWhereItWas) {
  SwaySession sway;
  ASSERT_TRUE(sway.isRunning()) << "runs in a headless sway session";
  FakeAppRegistry apps;
  // Two applications of one process, as sandboxes report them: one pid.
  ASSERT_TRUE(sway.openWindowInSharedProcess(QStringLiteral("org.example.Game")));
  // The chat floats from its first frame: floated after it has shown tiled,
  // a terminal that commits its tiled size late on a busy machine undoes the
  // resize at any later moment, even after the tree has shown the new size.
  ASSERT_TRUE(sway.command(
      QStringLiteral("for_window [app_id=\"org.example.Chat\"] \"floating enable, resize set 400 px 300 px\"")));
  ASSERT_TRUE(sway.openWindowInSharedProcess(QStringLiteral("org.example.Chat")));
  const auto floatsAtItsSize = [] {
    const auto chat = swayWindow("org.example.Chat");
    return chat && chat->floating && chat->width == 400 && chat->height == 300;
  };
  ASSERT_TRUE(waitUntil(floatsAtItsSize));
  const auto chatBefore = swayWindow("org.example.Chat");
  const auto game = swayWindow("org.example.Game");
  ASSERT_TRUE(game && chatBefore);
  ASSERT_EQ(game->pid, chatBefore->pid);

  WlrAppWindowController windows(apps);
  EXPECT_EQ(windows.hidePlace(), AppHidePlace::scratchpad);
  ASSERT_TRUE(windows.minimizeWindows({"org.example.Game", game->pid}));
  EXPECT_TRUE(sway.isInScratchpad(QStringLiteral("org.example.Game")));
  EXPECT_FALSE(sway.isInScratchpad(QStringLiteral("org.example.Chat")));
  ASSERT_TRUE(windows.minimizeWindows({"org.example.Chat", game->pid}));

  // The user works on another workspace when the blocks go.
  ASSERT_TRUE(sway.command(QStringLiteral("workspace 2")));
  ASSERT_TRUE(sway.openWindow(QStringLiteral("org.example.Notes")));
  ASSERT_TRUE(windows.restoreWindows({"org.example.Game", game->pid}));
  ASSERT_TRUE(windows.restoreWindows({"org.example.Chat", game->pid}));
  // Back where they were, once sway's tree shows it.
  const auto back = [](const std::string& appId, const SwayWindow& before) {
    const auto now = swayWindow(appId);
    return now && now->workspace == before.workspace && now->floating == before.floating &&
           (!before.floating || (now->width == before.width && now->height == before.height));
  };
  const auto describe = [](const std::string& appId) {
    const auto window = swayWindow(appId);
    if (!window) return std::string("gone");
    return window->workspace + (window->floating ? " floating " : " tiled ") + std::to_string(window->width) + "x" +
           std::to_string(window->height);
  };
  EXPECT_TRUE(waitUntil([&] { return back("org.example.Game", *game); })) << describe("org.example.Game");
  EXPECT_TRUE(waitUntil([&] { return back("org.example.Chat", *chatBefore); })) << describe("org.example.Chat");
  // The focus stayed where the user is.
  EXPECT_EQ(sway.focusedAppId(), QStringLiteral("org.example.Notes"));

  // What the user took out of the scratchpad is theirs.
  ASSERT_TRUE(windows.minimizeWindows({"org.example.Game", game->pid}));
  ASSERT_TRUE(sway.command(QStringLiteral("[app_id=\"org.example.Game\"] scratchpad show")));
  const auto shown = swayWindow("org.example.Game");
  ASSERT_TRUE(shown && !shown->isInScratchpad());
  EXPECT_FALSE(windows.restoreWindows({"org.example.Game", game->pid}));
  EXPECT_EQ(swayWindow("org.example.Game")->floating, shown->floating);
}

TEST(WlrAppWindowController, ProtocolAloneWithoutSwaysIpc) {
  SwaySession sway;
  ASSERT_TRUE(sway.isRunning());
  FakeAppRegistry apps;
  ASSERT_TRUE(sway.openWindow(QStringLiteral("org.example.Notes")));
  // As on another wlroots compositor: no IPC socket to ask.
  WlrAppWindowController windows(apps, {}, "/nonexistent/sway-ipc.sock");
  EXPECT_EQ(windows.windowsOf({"org.example.Notes", std::nullopt}).size(), 1u);
  // sway ignores set_minimized, and the controller does not claim otherwise.
  EXPECT_FALSE(windows.minimizeWindows({"org.example.Notes", std::nullopt}));
  ASSERT_TRUE(windows.closeWindows({"org.example.Notes", std::nullopt}));
  EXPECT_TRUE(waitUntil([&] { return sway.windowCount(QStringLiteral("org.example.Notes")) == 0; }));
}

}  // namespace
}  // namespace kelvra::platform
