#include "app/application_identity.h"

#include <gtest/gtest.h>

#include "platform/app_registry/linux/desktop_entry_registry.h"
#include "platform/front_window/window_identity.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

// Kelvra's own windows are stored under one identity whatever the window
// system says about them, installed or run from the build folder.
TEST(ApplicationIdentityTest, OwnWindowsResolveToTheDesktopEntryId) {
  const auto own = ownDesktopEntries();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].id, kDesktopEntryId);
  EXPECT_EQ(own[0].name, "Kelvra");

  kelvra::testing::TempDir dir;
  const auto installed = dir / "applications";
  std::filesystem::create_directories(installed);
  kelvra::testing::writeFile(
      installed / "kelvra.desktop",
      "[Desktop Entry]\nType=Application\nName=Kelvra (installed)\nExec=Kelvra\n"
      "StartupWMClass=Kelvra\n");
  for (const auto& folders : {std::vector<std::filesystem::path>{}, std::vector{installed}}) {
    const platform::DesktopEntryRegistry registry(folders, own);
    // X11 and XWayland: Qt's WM_CLASS is (program name, application name).
    platform::WindowIdentity x11;
    x11.wmClassInstance = "Kelvra";
    x11.wmClassClass = kApplicationName;
    x11.processExecutable = "Kelvra";
    EXPECT_EQ(platform::resolveApplicationId(x11, registry), kDesktopEntryId) << folders.size();
    // Wayland: the app id is the desktop file name.
    EXPECT_EQ(platform::resolveWaylandApplicationId(kDesktopEntryId, "Kelvra", registry),
              kDesktopEntryId);
    EXPECT_EQ(registry.entry(kDesktopEntryId)->name,
              folders.empty() ? "Kelvra" : "Kelvra (installed)");
  }
}

}  // namespace
}  // namespace kelvra
