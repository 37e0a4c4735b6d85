#include "settings/settings_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::settings {
namespace {

// The sidebar as "Group: Pane, Pane | Group: Pane".
std::string sidebar(std::string_view search, bool paddox = false) {
  std::string out;
  for (const auto& section : filteredPaneSections(search, paddox)) {
    if (!out.empty()) out += " | ";
    out += std::string(rawValue(section.group)) + ":";
    for (size_t i = 0; i < section.panes.size(); ++i)
      out += (i ? ", " : " ") + std::string(title(section.panes[i]));
  }
  return out;
}

TEST(SettingsPaneTest, SearchKeepsTitlesThenSubtitlesAndDropsEmptyGroups) {
  struct Case {
    const char* search;
    bool paddox;
    const char* shown;
  };
  const std::string everything =
      "Interface: Appearance, App & Menus, Insight Ticker, Visibility | Data Collection: Window "
      "Tracking, Web Browsers, Data Refresh, "
      "Web History, Blocking | Automation: CLI Access, Input Tracking | System: Integrations, "
      "Support";
  const Case cases[] = {
      {" MENU ", false, "Interface: App & Menus"},
      {"kelvra", false, "Interface: Appearance, Visibility"},
      {"history", false, "Data Collection: Web Browsers, Web History"},
      {"interface", false, ""},  // group titles are not searched
      {"appMenus", false, ""},   // nor raw values
      {"zzz", false, ""},
      {"  \n\t", false, everything.c_str()},
      {"", false, everything.c_str()},
      {"paddox", true, "Automation: Paddox Telemetry"},
      {"paddox", false, ""},
      {"app & m", false, "Interface: App & Menus"},  // inner blanks stay in the query
      // The section the blocking screen sends people to, by its name and by
      // what it holds.
      {"window tracking", false, "Data Collection: Window Tracking"},
      {"Window", false, "Data Collection: Window Tracking"},
      {"gnome", false, "Data Collection: Window Tracking"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sidebar(c.search, c.paddox), c.shown) << '"' << c.search << '"';

  const auto withTelemetry = filteredPaneSections("", true);
  ASSERT_EQ(withTelemetry.size(), 4u);
  EXPECT_EQ(withTelemetry[2].panes,
            (std::vector<SettingsPane>{SettingsPane::cliAccess, SettingsPane::inputTracking,
                                       SettingsPane::paddoxTelemetry}));
  size_t count = 0;
  for (const auto& section : withTelemetry) count += section.panes.size();
  EXPECT_EQ(count, 14u);
}

TEST(SettingsPaneTest, AccentsMatchAsTypedInEitherNormalForm) {
  const std::string precomposed = "Caf\u00e9 mode";
  const std::string decomposed = "Cafe\u0301 mode";
  EXPECT_TRUE(matchesSettingsSearch(precomposed, "caf\u00e9"));
  EXPECT_TRUE(matchesSettingsSearch(precomposed, "CAFE\u0301"));
  EXPECT_TRUE(matchesSettingsSearch(decomposed, "caf\u00e9"));
  EXPECT_TRUE(matchesSettingsSearch(decomposed, " CAF\u00c9 "));
  // No accent folding either way.
  EXPECT_FALSE(matchesSettingsSearch(precomposed, "cafe "));
  EXPECT_FALSE(matchesSettingsSearch("Cafe mode", "caf\u00e9"));
}

TEST(SettingsPaneTest, CatalogueAndActivePane) {
  EXPECT_EQ(allSettingsPanes().size(), 14u);
  for (SettingsPane pane : allSettingsPanes())
    EXPECT_EQ(settingsPaneFromRawValue(rawValue(pane)), pane);
  EXPECT_EQ(settingsPaneFromRawValue("AppMenus"), std::nullopt);
  EXPECT_EQ(caption(SettingsPaneGroup::dataCollection), "DATA COLLECTION");

  EXPECT_EQ(activeSettingsPane(SettingsPane::paddoxTelemetry, false), SettingsPane::appearance);
  EXPECT_EQ(activeSettingsPane(SettingsPane::paddoxTelemetry, true), SettingsPane::paddoxTelemetry);
  EXPECT_EQ(activeSettingsPane(SettingsPane::support, false), SettingsPane::support);

  EXPECT_FALSE(showsDemoNotice(true, SettingsPane::appearance));
  EXPECT_TRUE(showsDemoNotice(true, SettingsPane::integrations));
  EXPECT_FALSE(showsDemoNotice(false, SettingsPane::integrations));
  EXPECT_EQ(demoModeNotice(false),
            "Theme switching stays enabled so users can preview the app's visual styles. Browser "
            "access, input "
            "tracking, CLI install, and data-source controls remain unavailable until live mode.");
  EXPECT_NE(demoModeNotice(true).find("CLI install, Paddox, and data-source"), std::string::npos);
}

}  // namespace
}  // namespace kelvra::settings
