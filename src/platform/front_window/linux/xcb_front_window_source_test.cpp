#include "platform/front_window/linux/xcb_front_window_source.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app_registry/app_registry.h"
#include "platform/testing/xcb_window_manager_stub.h"

namespace kelvra::platform {
namespace {

using kelvra::platform::testing::XcbWindowManagerStub;

TEST(XcbFrontWindowSource, FollowsActiveWindowChangesOnTheRootWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under Xvfb";
  FakeAppRegistry apps({{"firefox-esr", "Firefox ESR", "", {}, "Firefox-esr", ""}});
  XcbFrontWindowSource source(apps);
  ASSERT_TRUE(source.isAvailable());

  XcbWindowManagerStub wm;
  const auto browser = wm.createWindow("Navigator", "Firefox-esr");
  const auto terminal = wm.createWindow("xterm", "XTerm");
  const auto gtk = wm.createWindow("nautilus", "Nautilus");
  wm.setStringProperty(gtk, "_GTK_APPLICATION_ID", "UTF8_STRING", "firefox-esr");

  std::vector<FrontApplicationId> seen;
  source.setActivationListener([&](const FrontApplicationId& id) { seen.push_back(id); });

  auto waitFor = [&](size_t count) { return QTest::qWaitFor([&] { return seen.size() >= count; }, 5000); };
  wm.activate(browser);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(seen.back(), "firefox-esr");
  EXPECT_EQ(source.frontmostApplication(), "firefox-esr");

  wm.activate(terminal);
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(seen.back(), "XTerm");

  wm.activate(gtk);
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(seen.back(), "firefox-esr");

  wm.activate(0);
  ASSERT_TRUE(waitFor(4));
  EXPECT_EQ(seen.back(), std::nullopt);

  // App blocks ask for the window's process from inside the listener: it is
  // the process of the window that call reports.
  wm.setCardinalProperty(terminal, "_NET_WM_PID", 4242);
  std::vector<FrontWindowDetails> windows;
  source.setActivationListener([&](const FrontApplicationId&) { windows.push_back(source.frontWindowDetails()); });
  wm.activate(terminal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !windows.empty(); }, 5000));
  EXPECT_EQ(windows.back().application, "XTerm");
  EXPECT_EQ(windows.back().processId, 4242);
  EXPECT_EQ(source.frontWindowDetails().processId, 4242);
  wm.activate(browser);  // no _NET_WM_PID: no process
  ASSERT_TRUE(QTest::qWaitFor([&] { return windows.size() == 2; }, 5000));
  EXPECT_EQ(windows.back().processId, std::nullopt);
}

TEST(XcbFrontWindowSource, ReportsUnavailableWithoutADisplay) {
  FakeAppRegistry apps;
  XcbFrontWindowSource source(apps, ":4242");
  EXPECT_FALSE(source.isAvailable());
  EXPECT_EQ(source.frontmostApplication(), std::nullopt);
}

}  // namespace
}  // namespace kelvra::platform
