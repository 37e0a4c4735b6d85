#include "platform/app_control/linux/wlr_app_window_controller.h"

#include <gtest/gtest.h>

#include "platform/app_registry/app_registry.h"
#include "platform/testing/sway_session.h"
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
