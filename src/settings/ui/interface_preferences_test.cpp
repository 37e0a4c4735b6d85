#include "settings/ui/interface_preferences.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "settings/ui/settings_ui_test_support.h"

namespace kelvra::settings {
namespace {

using testing::TestWorld;

TEST(InterfacePreferencesTest, DefaultsAndUnknownTextsShowWithoutRewriting) {
  TestWorld world;
  InterfacePreferences preferences([] { return false; });
  preferences.setContext(world.context.get());
  EXPECT_EQ(preferences.selectedThemePreset(), QStringLiteral("kelvra"));
  EXPECT_EQ(preferences.appNameDisplayMode(), QStringLiteral("short"));
  EXPECT_EQ(preferences.menuBarStyle(), QStringLiteral("clockAndTime"));
  EXPECT_TRUE(preferences.insightTickerAutoScroll());
  EXPECT_TRUE(preferences.insightTickerPauseOnHover());
  EXPECT_EQ(preferences.selectedVisibilityMode(), QStringLiteral("dockAndMenuBar"));
  EXPECT_EQ(preferences.refreshCadenceTitle(), QStringLiteral("5 min"));
  EXPECT_FALSE(preferences.trayAvailable());

  world.preferences->setString("uiThemePreset", "neon");
  world.preferences->setString("appVisibilityMode", "sidebar");
  world.preferences->setString("dataSourceRefreshInterval", "2m");
  EXPECT_EQ(preferences.selectedThemePreset(), QStringLiteral("kelvra"));
  EXPECT_EQ(preferences.selectedVisibilityMode(), QStringLiteral("dockAndMenuBar"));
  EXPECT_TRUE(preferences.menuBarStyleEnabled());
  EXPECT_EQ(preferences.selectedRefreshInterval(), QStringLiteral("5m"));
  EXPECT_EQ(preferences.refreshCadenceTitle(), QStringLiteral("5 min"));
  EXPECT_EQ(world.preferences->stringValue("uiThemePreset"), "neon");
  EXPECT_EQ(world.preferences->stringValue("dataSourceRefreshInterval"), "2m");

  preferences.selectRefreshInterval(QStringLiteral("1m"));
  EXPECT_EQ(world.preferences->stringValue("dataSourceRefreshInterval"), "1m");
  for (const char* mode : {"dockOnly", "hidden"}) {
    preferences.selectVisibilityMode(QString::fromLatin1(mode));
    EXPECT_FALSE(preferences.menuBarStyleEnabled()) << mode;
  }
  preferences.selectVisibilityMode(QStringLiteral("menuBarOnly"));
  EXPECT_TRUE(preferences.menuBarStyleEnabled());
}

TEST(InterfacePreferencesTest, OneNotificationPerChangedKey) {
  TestWorld world;
  InterfacePreferences preferences;
  preferences.setContext(world.context.get());
  QSignalSpy theme(&preferences, &InterfacePreferences::themePresetChanged);
  QSignalSpy ticker(&preferences, &InterfacePreferences::insightTickerAutoScrollChanged);
  QSignalSpy visibility(&preferences, &InterfacePreferences::visibilityModeChanged);

  preferences.selectThemePreset(QStringLiteral("midnight"));
  EXPECT_EQ(theme.count(), 1);
  EXPECT_EQ(ticker.count(), 0);
  EXPECT_EQ(visibility.count(), 0);
  preferences.selectThemePreset(QStringLiteral("midnight"));  // the same value again
  EXPECT_EQ(theme.count(), 1);
  // Written elsewhere (the View menu): heard the same way.
  world.preferences->setBool("insightTickerAutoScroll", false);
  EXPECT_EQ(ticker.count(), 1);
  EXPECT_FALSE(preferences.insightTickerAutoScroll());
  // Absent and the default written are different stored states, same look.
  world.preferences->remove("insightTickerAutoScroll");
  EXPECT_EQ(ticker.count(), 2);
}

}  // namespace
}  // namespace kelvra::settings
