#include "platform/front_window/linux/wlr_front_window_source.h"

#include <gtest/gtest.h>

#include "platform/app_registry/app_registry.h"
#include "platform/testing/sway_session.h"
#include "tests/support/event_waits.h"

namespace kelvra::platform {
namespace {

using kelvra::testing::waitUntil;
using testing::SwaySession;

TEST(WlrFrontWindowSource, FollowsTheFocusBetweenWaylandWindowsUnderSway) {
  SwaySession sway;
  ASSERT_TRUE(sway.isRunning()) << "runs in a headless sway session";
  FakeAppRegistry apps({{"org.example.Notes", "Notes", "", {}, "", ""},
                        {"firefox-esr", "Firefox ESR", "", {}, "Firefox-esr", ""}});
  ASSERT_TRUE(sway.openWindow(QStringLiteral("org.example.Notes")));

  WlrFrontWindowSource source(apps);
  ASSERT_TRUE(source.isAvailable());
  EXPECT_EQ(source.backend(), FrontWindowBackend::wlroots);
  // The state at connection time is there before any event.
  EXPECT_EQ(source.frontmostApplication(), "org.example.Notes");
  EXPECT_EQ(source.frontWindowDetails().title, "foot");

  std::vector<FrontApplicationId> seen;
  source.setActivationListener([&](const FrontApplicationId& id) { seen.push_back(id); });
  auto waitForEvents = [&](size_t count) { return waitUntil([&] { return seen.size() >= count; }); };

  // A new window takes the focus; its app id is an X class that the entry
  // declares as StartupWMClass (as XWayland windows report theirs).
  ASSERT_TRUE(sway.openWindow(QStringLiteral("Firefox-esr")));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(seen.back(), "firefox-esr");

  ASSERT_TRUE(sway.focus(QStringLiteral("org.example.Notes")));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen.back(), "org.example.Notes");

  // An unknown app id is recorded as the compositor says it.
  ASSERT_TRUE(sway.openWindow(QStringLiteral("unlisted-tool")));
  ASSERT_TRUE(waitForEvents(3));
  EXPECT_EQ(seen.back(), "unlisted-tool");

  // Closing the focused window hands the focus on; one event, no "none" between.
  ASSERT_TRUE(sway.command(QStringLiteral("[app_id=\"unlisted-tool\"] kill")));
  ASSERT_TRUE(waitUntil([&] { return source.frontmostApplication() != "unlisted-tool"; }));
  kelvra::testing::pumpFor(200);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen.back() == "org.example.Notes" || seen.back() == "firefox-esr");
}

TEST(WlrFrontWindowSource, UnavailableWithoutACompositor) {
  FakeAppRegistry apps;
  WlrFrontWindowSource source(apps, "/nonexistent/wayland-99");
  EXPECT_FALSE(source.isAvailable());
  EXPECT_EQ(source.frontmostApplication(), std::nullopt);
}

}  // namespace
}  // namespace kelvra::platform
