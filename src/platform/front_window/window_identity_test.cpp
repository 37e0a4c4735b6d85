#include "platform/front_window/window_identity.h"

#include <gtest/gtest.h>

#include "platform/app_registry/app_registry.h"

namespace kelvra::platform {
namespace {

FakeAppRegistry registry() {
  return FakeAppRegistry({
      {"org.gnome.Nautilus", "Files", "", {}, "", "nautilus"},
      {"firefox-esr", "Firefox ESR", "", {}, "Firefox-esr", "firefox-esr"},
      {"org.kde.kate", "Kate", "", {}, "", "kate"},
      {"code", "Editor", "", {}, "Code", "code"},
      {"gimp", "GIMP", "", {}, "", "gimp-2.10"},
  });
}

TEST(WindowIdentity, ResolvesInTheDocumentedOrder) {
  const auto apps = registry();
  struct Case {
    const char* name;
    WindowIdentity window;
    FrontApplicationId expected;
  };
  const Case cases[] = {
      {"gtk application id", {"org.gnome.Nautilus", "", "nautilus", "Nautilus", "nautilus"}, "org.gnome.Nautilus"},
      {"unknown gtk id falls through", {"org.evil.Fake", "", "code", "Code", ""}, "code"},
      {"kde desktop file", {"", "org.kde.kate", "kate", "kate", ""}, "org.kde.kate"},
      {"kde desktop file with suffix", {"", "org.kde.kate.desktop", "", "", ""}, "org.kde.kate"},
      {"StartupWMClass by class", {"", "", "Navigator", "Firefox-esr", ""}, "firefox-esr"},
      {"class names the entry", {"", "", "gimp", "Gimp", ""}, "gimp"},
      {"executable of the pid", {"", "", "gimp-2.10", "Gimp-2.10", "gimp-2.10"}, "gimp"},
      {"no match: the class", {"", "", "xterm", "XTerm", "xterm"}, "XTerm"},
      {"no class: the instance", {"", "", "solo", "", ""}, "solo"},
      {"nothing at all", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveApplicationId(c.window, apps), c.expected) << c.name;
}

TEST(WindowIdentity, WaylandAppIdsMapLikeClasses) {
  const auto apps = registry();
  struct Case {
    const char* appId;
    FrontApplicationId expected;
  };
  const Case cases[] = {
      {"org.gnome.Nautilus", "org.gnome.Nautilus"},        // names the entry
      {"org.gnome.Nautilus.desktop", "org.gnome.Nautilus"},  // some clients add the suffix
      {"Firefox-esr", "firefox-esr"},                      // an XWayland window's class
      {"Code", "code"},                                    // StartupWMClass
      {"GIMP", "gimp"},                                    // lower-cased entry
      {"foot", "foot"},                                    // unknown: as the compositor says
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveWaylandApplicationId(c.appId, "", apps), c.expected) << c.appId;
}

}  // namespace
}  // namespace kelvra::platform
