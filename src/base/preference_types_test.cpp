#include "base/preference_types.h"

#include <gtest/gtest.h>

#include "base/preferences.h"

namespace kelvra {
namespace {

TEST(PreferenceTypesTest, ShortNamesAndFallbacks) {
  auto cache = [](const std::string& name) -> std::optional<std::string> {
    if (name == "org.gnome.Nautilus") return std::string("Files");
    if (name == "thunderbird") return std::string("Thunderbird Mail");
    return std::nullopt;
  };
  // As the registry answers: a "." or an installed desktop-file ID.
  auto isId = [](const std::string& name) {
    return name.find('.') != std::string::npos || name == "thunderbird" || name == "firefox-esr";
  };
  struct Case {
    AppNameDisplayMode mode;
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {AppNameDisplayMode::shortName, "org.gnome.Nautilus", "Files"},
      {AppNameDisplayMode::shortName, "com.apple.Safari", "Safari"},
      {AppNameDisplayMode::shortName, "com.example.", "example"},
      {AppNameDisplayMode::shortName, "...", "..."},
      {AppNameDisplayMode::shortName, "Other", "Other"},
      {AppNameDisplayMode::shortName, "Unknown", "Unknown"},
      {AppNameDisplayMode::shortName, "thunderbird", "Thunderbird Mail"},
      {AppNameDisplayMode::shortName, "firefox-esr", "firefox-esr"},
      {AppNameDisplayMode::shortName, "Slack", "Slack"},
      // Websites read as their host, never as "com".
      {AppNameDisplayMode::shortName, "github.com", "github.com"},
      {AppNameDisplayMode::shortName, "en.wikipedia.org", "en.wikipedia.org"},
      {AppNameDisplayMode::shortName, "bbc.co.uk", "bbc.co.uk"},
      {AppNameDisplayMode::shortName, "192.168.1.20", "192.168.1.20"},
      {AppNameDisplayMode::shortName, "org.kde.konsole", "konsole"},
      {AppNameDisplayMode::shortName, "io.github.celluloid_player.Celluloid", "Celluloid"},
      {AppNameDisplayMode::shortName, "md.obsidian.Obsidian", "Obsidian"},
      {AppNameDisplayMode::full, "org.gnome.Nautilus", "org.gnome.Nautilus"},
      {AppNameDisplayMode::full, "thunderbird", "thunderbird"},
  };
  for (const auto& c : cases) EXPECT_EQ(appDisplayName(c.mode, c.name, isId, cache), c.shown) << c.name;
  // Without a registry a "." decides.
  EXPECT_EQ(appDisplayName(AppNameDisplayMode::shortName, "thunderbird", {}, cache), "thunderbird");
  EXPECT_EQ(appDisplayName(AppNameDisplayMode::shortName, "com.apple.Safari", {}, {}), "Safari");
}

TEST(PreferenceTypesTest, StoredValuesFallBackToDefaults) {
  InMemoryPreferencesStore prefs;
  EXPECT_EQ(currentAppVisibilityMode(prefs), AppVisibilityMode::dockAndMenuBar);
  EXPECT_EQ(currentDataSourceRefreshInterval(prefs), DataSourceRefreshInterval::fiveMinutes);
  EXPECT_EQ(currentAppNameDisplayMode(prefs), AppNameDisplayMode::shortName);

  prefs.setString("appVisibilityMode", "sidebar");
  prefs.setString("dataSourceRefreshInterval", "2m");
  prefs.setString("appNameDisplayMode", "FULL");
  EXPECT_EQ(currentAppVisibilityMode(prefs), AppVisibilityMode::dockAndMenuBar);
  EXPECT_TRUE(showsMenuBarExtra(currentAppVisibilityMode(prefs)));
  EXPECT_EQ(seconds(currentDataSourceRefreshInterval(prefs)).count(), 300);
  EXPECT_EQ(currentAppNameDisplayMode(prefs), AppNameDisplayMode::shortName);

  prefs.setString("appVisibilityMode", "hidden");
  prefs.setString("dataSourceRefreshInterval", "30s");
  prefs.setString("appNameDisplayMode", "full");
  EXPECT_FALSE(showsMenuBarExtra(currentAppVisibilityMode(prefs)));
  EXPECT_FALSE(showsDockIcon(currentAppVisibilityMode(prefs)));
  EXPECT_EQ(seconds(currentDataSourceRefreshInterval(prefs)).count(), 30);
  EXPECT_EQ(timerLeeway(DataSourceRefreshInterval::thirtySeconds).count(), 5000);
  EXPECT_EQ(currentAppNameDisplayMode(prefs), AppNameDisplayMode::full);
  // A Boolean under a text key is not a raw value either.
  prefs.setBool("appVisibilityMode", true);
  EXPECT_EQ(currentAppVisibilityMode(prefs), AppVisibilityMode::dockAndMenuBar);
}

TEST(PreferenceTypesTest, ExportNamesResolveOnceAndFallBack) {
  int lookups = 0;
  ExportAppNameCache cache([&](const std::string& id) -> std::optional<std::string> {
    ++lookups;
    if (id == "org.gnome.Nautilus") return std::string("Files");
    return std::nullopt;
  });
  EXPECT_EQ(exportAppDisplayName(cache, "org.gnome.Nautilus"), "Files");
  EXPECT_EQ(exportAppDisplayName(cache, "org.gnome.Nautilus"), "Files");
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(exportAppDisplayName(cache, "com.example.missing"), "missing");
  EXPECT_EQ(exportAppDisplayName(cache, "Other"), "Other");
  EXPECT_EQ(exportAppDisplayName(cache, "gimp"), "gimp");
  EXPECT_EQ(lookups, 2);
}

}  // namespace
}  // namespace kelvra
