#include "app/app_display_names.h"

#include <gtest/gtest.h>

#include "categories/category_mapping_store.h"
#include "platform/app_registry/app_registry.h"
#include "store/sqlite_screen_time_data_service.h"

namespace kelvra {
namespace {

std::shared_ptr<const platform::AppRegistry> displayNamesTestRegistry() {
  auto registry = std::make_shared<platform::FakeAppRegistry>();
  registry->add({.id = "firefox-esr", .name = "Firefox ESR"});
  registry->add({.id = "org.gnome.Nautilus", .name = "Files"});
  registry->add({.id = "code", .name = ""});
  return registry;
}

TEST(AppDisplayNamesTest, InstalledNamesThenTheSharedFallback) {
  const auto names = installedAppDisplayNames(displayNamesTestRegistry());
  const std::pair<const char*, const char*> cases[] = {
      {"firefox-esr", "Firefox ESR"},         // a desktop-file ID without a dot
      {"org.gnome.Nautilus", "Files"},
      {"org.gnome.Terminal", "Terminal"},     // not installed: the last piece
      {"code", "code"},                       // installed without a Name
      {"github.com", "github.com"},           // a website keeps its host
      {"docs.google.com", "docs.google.com"},
      {"Other", "Other"},
      {"Unknown", "Unknown"},
      {"Slack", "Slack"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(names(raw), shown) << raw;
  EXPECT_EQ(installedAppDisplayName(nullptr, "firefox-esr"), "firefox-esr");
}

// The insight sentences name apps as the cards beside them do.
TEST(AppDisplayNamesTest, InsightSentencesUseTheInstalledNames) {
  SQLiteScreenTimeDataService::Dependencies dependencies;
  dependencies.categories = std::make_shared<CategoryMappingStoreSource>();
  dependencies.displayName = installedAppDisplayNames(displayNamesTestRegistry());
  const SQLiteScreenTimeDataService service("/nonexistent/screentime.db", dependencies);
  const std::vector<AppUsageSummary> top = {{"firefox-esr", 3600, 4}, {"github.com", 1800, 2}};
  const auto insights = service.buildInsights(top, {}, LongestSession{"org.gnome.Nautilus", 600, Date{}},
                                              {{2, 3600, "firefox-esr"}}, 7200, 3600);
  std::vector<std::string> texts;
  for (const auto& insight : insights) texts.push_back(insight.text);
  EXPECT_EQ(texts.at(2), "Firefox ESR accounts for 50% of your screen time");
  EXPECT_EQ(texts.at(4), "Longest session: 10m in Files");
  EXPECT_EQ(texts.at(5), "Tuesdays are your busiest \u2014 1.0h avg, mostly Firefox ESR");
  for (const auto& text : texts) EXPECT_EQ(text.find("firefox-esr"), std::string::npos) << text;
}

}  // namespace
}  // namespace kelvra
