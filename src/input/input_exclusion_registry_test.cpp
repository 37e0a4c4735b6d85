// The built-in exclusions must hold the identifiers the tracker actually
// records for password managers: checked through the app registry and the
// window-identity rules over their desktop entries.

#include <gtest/gtest.h>

#include "input/input_tracking_types.h"
#include "platform/app_registry/linux/desktop_entry_registry.h"
#include "platform/front_window/window_identity.h"

namespace kelvra {
namespace {

TEST(InputExclusionRegistryTest, PasswordManagersAreExcludedAsTheTrackerRecordsThem) {
  platform::DesktopEntryRegistry registry({std::filesystem::path(KELVRA_INPUT_FIXTURES) / "applications"});
  platform::FakeAppRegistry noEntries;
  ASSERT_EQ(registry.allEntries().size(), 6u);
  for (const auto& entry : registry.allEntries()) {
    EXPECT_TRUE(defaultInputExclusionSet().count(entry.id)) << entry.id;
  }

  struct Window {
    platform::WindowIdentity identity;
    const char* expectedId;
  };
  const Window windows[] = {
      {{"", "", "keepassxc", "KeePassXC", "keepassxc"}, "org.keepassxc.KeePassXC"},
      {{"", "", "bitwarden", "Bitwarden", "bitwarden"}, "bitwarden"},
      {{"", "", "1password", "1Password", "1password"}, "1password"},
      {{"org.gnome.seahorse.Application", "", "seahorse", "Seahorse", "seahorse"}, "org.gnome.seahorse.Application"},
      {{"", "org.kde.kwalletmanager5", "kwalletmanager5", "kwalletmanager5", "kwalletmanager5"},
       "org.kde.kwalletmanager5"},
      {{"", "", "KeePass2", "KeePass2", "mono"}, "keepass2"},
  };
  for (const auto& window : windows) {
    const auto recorded = platform::resolveApplicationId(window.identity, registry);
    ASSERT_TRUE(recorded.has_value()) << window.expectedId;
    EXPECT_EQ(*recorded, window.expectedId);
    EXPECT_TRUE(defaultInputExclusionSet().count(*recorded)) << *recorded;
    // Without an installed entry the tracker records the window class.
    const auto fallback = platform::resolveApplicationId(window.identity, noEntries);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_TRUE(defaultInputExclusionSet().count(*fallback)) << *fallback;
  }
}

}  // namespace
}  // namespace kelvra
