#include "categories/app_categorizer.h"

#include <gtest/gtest.h>

#include <map>

#include "base/log.h"
#include "categories/category_mapping_store.h"
#include "platform/app_registry/app_registry.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

platform::FakeAppRegistry registry() {
  return platform::FakeAppRegistry({
      {"org.gnome.Nautilus", "Files", "", {"GNOME", "GTK", "Utility", "Core", "FileManager"}, "", ""},
      {"code", "Editor", "", {"TextEditor", "Development", "IDE"}, "", ""},
      {"org.kde.kpat", "Patience", "", {"Qt", "KDE", "Game", "CardGame"}, "", ""},
      {"org.gimp.GIMP", "GIMP", "", {"Graphics", "2DGraphics", "RasterGraphics"}, "", ""},
      {"firefox-esr", "Firefox", "", {"Network", "WebBrowser"}, "", ""},
      {"org.example.Bare", "Bare", "", {}, "", ""},
      {"org.example.Odd", "Odd", "", {"X-Vendor", "Network"}, "", ""},
  });
}

TEST(AppCategorizer, TableKeepsItsFortyTypes) {
  const auto& table = AppCategorizer::bundleCategoryTable();
  EXPECT_EQ(table.size(), 40u);
  EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const auto& e) { return e.second == "Games"; }), 20);
  EXPECT_EQ(table.at("public.app-category.graphics-design"), "Graphics & Design");
  EXPECT_EQ(table.at("public.app-category.healthcare-fitness"), "Health & Fitness");
}

TEST(AppCategorizer, MapsDesktopCategories) {
  const auto apps = registry();
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"org.gnome.Nautilus", "Utilities"},
      {"code", "Developer Tools"},
      {"org.kde.kpat", "Games"},
      {"org.gimp.GIMP", "Graphics & Design"},
      {"firefox-esr", "Productivity"},
      {"org.example.Bare", std::nullopt},
      {"org.example.Odd", std::nullopt},
      {"Unknown Window", std::nullopt},  // not an installed application
      {"ORG.GNOME.NAUTILUS", std::nullopt},
  };
  for (const auto& [name, category] : cases) EXPECT_EQ(AppCategorizer::categoryFromBundle(name, apps), category) << name;

  EXPECT_EQ(AppCategorizer::declaredCategoryType({"AudioVideo", "Audio", "Player"}), "public.app-category.music");
  EXPECT_EQ(AppCategorizer::declaredCategoryType({"Network", "InstantMessaging"}),
            "public.app-category.social-networking");
  EXPECT_EQ(AppCategorizer::declaredCategoryType({"Office", "Finance"}), "public.app-category.finance");
}

class AutoCategorizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSinkForTesting([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { setLogSinkForTesting({}); }

  void track(const std::vector<std::string>& names) {
    const auto path = HistoryStore::applicationSupportDirectory() / "screentime.db";
    HistoryStore::ensureScreenTimeSchema(path);
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    double stamp = 1000;
    for (const auto& name : names) {
      db.prepare("INSERT INTO usage (app_name, duration_seconds, start_time, stream_type, source_timestamp, "
                 "device_id, metadata_hash) VALUES (?, 10, '2025-01-01T10:00:00', 'app_usage', ?, 'd', "
                 "'direct_observation')")
          .bind(1, name)
          .bind(2, stamp += 10)
          .run();
    }
  }

  TempDir dir;
  ScopedEnv data{"XDG_DATA_HOME", dir.path().c_str()};
  ScopedEnv mappings{"SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "mappings.db").c_str()};
  std::vector<std::string> lines;
};

TEST_F(AutoCategorizeTest, FillsOnlyUnmappedApps) {
  track({"code", "org.kde.kpat", "firefox-esr", "org.gnome.Nautilus", "xterm", "code"});
  CategoryMappingStore::setCategory("firefox-esr", "Browsing");
  CategoryMappingStore::setCategory("ORG.GNOME.NAUTILUS", "Mine");  // differs in case: still unmapped

  AppCategorizer::autoCategorizeAll(registry());

  std::map<std::string, std::string> stored;
  for (const auto& mapping : CategoryMappingStore::allMappings()) stored[mapping.appName] = mapping.category;
  EXPECT_EQ(stored, (std::map<std::string, std::string>{{"code", "Developer Tools"},
                                                        {"firefox-esr", "Browsing"},
                                                        {"org.gnome.Nautilus", "Utilities"},
                                                        {"ORG.GNOME.NAUTILUS", "Mine"},
                                                        {"org.kde.kpat", "Games"}}));
  EXPECT_EQ(lines, (std::vector<std::string>{"[AppCategorizer] Auto-categorized 3 app(s)"}));

  lines.clear();
  AppCategorizer::autoCategorizeAll(registry());
  EXPECT_TRUE(lines.empty()) << "nothing left to do, nothing printed";
}

TEST_F(AutoCategorizeTest, ReportsAnUnreadableMappingFile) {
  std::filesystem::create_directories(dir / "mappings.db");  // a folder where the file should be
  track({"code"});
  AppCategorizer::autoCategorizeAll(registry());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[AppCategorizer] Failed: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace kelvra
