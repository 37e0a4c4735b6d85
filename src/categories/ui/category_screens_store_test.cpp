#include <gtest/gtest.h>

#include "categories/category_mapping_store.h"
#include "categories/ui/kelvra_projects_view_model.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/local_calendar.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/temp_dir.h"
#include "ui/screen/fake/fake_screen_filter.h"
#include "ui/screen/testing/held_calls.h"

namespace kelvra {
namespace {

// The projects screen over the real store: the assignment lands in
// category-mappings.db and the reload groups the app under it.
class CategoryScreensStoreTest : public ::testing::Test {
 protected:
  CategoryScreensStoreTest() {
    HistoryStore::ensureScreenTimeSchema(path);
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    auto insert = db.prepare(
        "INSERT INTO usage (app_name, duration_seconds, start_time, stream_type, metadata_hash) "
        "VALUES (?, ?, ?, 'app_usage', 'direct_observation')");
    const struct {
      const char* app;
      double seconds;
    } rows[] = {{"org.gnome.Terminal", 1800}, {"firefox-esr", 600}};
    for (const auto& row : rows) {
      insert.reset();
      insert.bind(1, std::string(row.app)).bind(2, row.seconds).bind(3, std::string("2026-03-09T10:00:00"));
      insert.run();
    }

    SQLiteScreenTimeDataService::Dependencies dependencies;
    dependencies.categories = std::make_shared<CategoryMappingStoreSource>();
    dependencies.calendar = std::make_shared<LocalCalendar>("UTC", 1);
    dependencies.clock = std::make_shared<ManualClock>(1'773'100'000);
    auto service = std::make_shared<SQLiteScreenTimeDataService>(path.string(), dependencies);

    ScreenContext::Dependencies context;
    context.currentEnvironment = [service] {
      ScreenEnvironment environment;
      environment.mode = AppMode::live;
      environment.dataService = service;
      return environment;
    };
    context.filter = &filter;
    context.preferences = std::make_shared<InMemoryPreferencesStore>();
    screen = std::make_unique<ScreenContext>(std::move(context));
  }
  ~CategoryScreensStoreTest() override { QThreadPool::globalInstance()->waitForDone(); }

  testing::TempDir dir;
  std::filesystem::path path = dir / "screentime.db";
  testing::ScopedEnv mappings{"SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "category-mappings.db").c_str()};
  FakeScreenFilter filter{dateFromSeconds(1'773'014'400),
                          dateFromSeconds(1'773'100'799)};  // 2026-03-09 UTC
  std::unique_ptr<ScreenContext> screen;
};

TEST_F(CategoryScreensStoreTest, SaveWritesTheMappingAndTheReloadRegroups) {
  KelvraProjectsViewModel vm;
  vm.classBegin();
  vm.setContext(screen.get());
  vm.componentComplete();
  ASSERT_TRUE(testing::waitUntil([&] { return !vm.isLoading(); }));
  ASSERT_EQ(vm.content().groups.size(), 1u);
  EXPECT_EQ(vm.content().groups.front().category, "Uncategorized");

  vm.beginEditing(QStringLiteral("firefox-esr"));
  vm.setEditCategory(QStringLiteral("  Research \n"));
  vm.saveMapping();
  ASSERT_TRUE(testing::waitUntil([&] { return vm.editingApp().isEmpty() && !vm.isLoading(); }));
  ASSERT_TRUE(testing::waitUntil([&] { return screen->pendingWork() == 0; }));

  EXPECT_TRUE(std::filesystem::exists(dir / "category-mappings.db"));
  EXPECT_EQ(CategoryMappingStore::allMappings(), (std::vector<AppCategoryMapping>{{"firefox-esr", "Research"}}));
  ASSERT_EQ(vm.content().groups.size(), 2u);
  EXPECT_EQ(vm.content().groups[0].category, "Uncategorized");
  EXPECT_EQ(vm.content().groups[1].category, "Research");

  vm.beginEditing(QStringLiteral("firefox-esr"));
  EXPECT_EQ(vm.editCategory(), QStringLiteral("Research"));
  vm.removeMapping();
  ASSERT_TRUE(testing::waitUntil([&] { return vm.editingApp().isEmpty() && screen->pendingWork() == 0; }));
  EXPECT_TRUE(CategoryMappingStore::allMappings().empty());
  EXPECT_EQ(vm.content().groups.size(), 1u);
}

}  // namespace
}  // namespace kelvra
