#include "platform/front_window/session_backend.h"

#include <gtest/gtest.h>

namespace kelvra::platform {
namespace {

using B = FrontWindowBackend;

TEST(SessionBackend, ChoosesTheSourceForTheSession) {
  struct Case {
    const char* name;
    DesktopSession session;
    std::vector<B> expected;
  };
  const Case cases[] = {
      {"X11 session", {"x11", "", ":0", "XFCE"}, {B::x11}},
      {"X11 GNOME", {"x11", "", ":0", "GNOME"}, {B::x11}},
      {"nothing", {"tty", "", "", ""}, {}},
      {"sway", {"wayland", "wayland-1", ":0", "sway"}, {B::wlroots, B::x11}},
      {"wlroots without XWayland", {"wayland", "wayland-1", "", "Hyprland"}, {B::wlroots}},
      {"WAYLAND_DISPLAY without a session type", {"", "wayland-1", "", ""}, {B::wlroots}},
      {"GNOME on Wayland: the extension alone", {"wayland", "wayland-0", ":0", "GNOME", false, true}, {B::gnomeShell}},
      {"Ubuntu's desktop list", {"wayland", "wayland-0", ":0", "ubuntu:GNOME", false, true}, {B::gnomeShell}},
      {"GNOME shell on the bus, no desktop name", {"wayland", "wayland-0", "", "", false, true}, {B::gnomeShell}},
      {"Plasma with KWin on the bus", {"wayland", "wayland-0", ":1", "KDE", true, false}, {B::kwin, B::wlroots, B::x11}},
      {"Plasma before KWin answers", {"wayland", "wayland-0", ":1", "KDE", false, false}, {B::wlroots, B::x11}},
  };
  for (const auto& c : cases) EXPECT_EQ(chooseFrontWindowBackends(c.session), c.expected) << c.name;
}

}  // namespace
}  // namespace kelvra::platform
