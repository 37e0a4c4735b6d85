#include "categories/category_mapping_store.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "sql/database.h"
#include "store/screen_time_data_error.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class CategoryMappingStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv env{"SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "mappings.db").c_str()};
};

TEST_F(CategoryMappingStoreTest, SetTrimsReplacesAndIgnoresBlanks) {
  CategoryMappingStore::setCategory("  Safari\n", "  Browsing ");
  CategoryMappingStore::setCategory("", "X");
  CategoryMappingStore::setCategory("Mail", " \n");
  EXPECT_EQ(CategoryMappingStore::allMappings(), (std::vector<AppCategoryMapping>{{"Safari", "Browsing"}}));
  CategoryMappingStore::setCategory("Safari", "Web");
  EXPECT_EQ(CategoryMappingStore::allMappings(), (std::vector<AppCategoryMapping>{{"Safari", "Web"}}));
}

TEST_F(CategoryMappingStoreTest, LookupIgnoresCaseButKeysDoNot) {
  CategoryMappingStore::setCategory("Safari", "Web");
  EXPECT_EQ(CategoryMappingStore::category("safari"), "Web");
  EXPECT_EQ(CategoryMappingStore::category("  SAFARI  "), "Web");
  EXPECT_FALSE(CategoryMappingStore::category("Mail"));
  CategoryMappingStore::removeMapping("safari");
  EXPECT_EQ(CategoryMappingStore::allMappings().size(), 1u);
  CategoryMappingStore::setCategory("safari", "Other");
  EXPECT_EQ(CategoryMappingStore::allMappings().size(), 2u);
  // Equal sort keys keep read order: the first stored row wins.
  EXPECT_EQ(CategoryMappingStore::category("safari"), "Web");
}

TEST_F(CategoryMappingStoreTest, SortedCaseInsensitivelyAndInvalidRowsSkipped) {
  CategoryMappingStore::setCategory("zed", "Dev");
  CategoryMappingStore::setCategory("Alpha", "Dev");
  CategoryMappingStore::setCategory("beta", "Dev");
  {
    auto db = sql::Database::open(dir / "mappings.db", {.mode = sql::OpenMode::ReadWrite});
    db.execute("INSERT INTO app_category_map VALUES ('empty', ''), ('', 'Nameless')");
  }
  std::vector<std::string> names;
  for (const auto& mapping : CategoryMappingStore::allMappings()) names.push_back(mapping.appName);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zed"}));
}

TEST_F(CategoryMappingStoreTest, LoadIntoConnectionRefillsTheTemporaryTable) {
  auto screen = sql::Database::open(dir / "screen.db", {.mode = sql::OpenMode::ReadWriteCreate});
  screen.execute("CREATE TABLE t (x)");
  auto readOnly = sql::Database::open(dir / "screen.db", {.mode = sql::OpenMode::ReadOnly});
  CategoryMappingStore::loadIntoConnection(readOnly, "screen.db");
  auto count = [&] {
    auto statement = readOnly.prepare("SELECT COUNT(*) FROM temp.app_category_map");
    statement.step();
    return statement.columnInt(0);
  };
  EXPECT_EQ(count(), 0);
  CategoryMappingStore::setCategory("a", "A");
  CategoryMappingStore::setCategory("b", "B");
  CategoryMappingStore::loadIntoConnection(readOnly, "screen.db");
  CategoryMappingStore::loadIntoConnection(readOnly, "screen.db");
  EXPECT_EQ(count(), 2);
}

TEST(CategoryMappingStoreLocation, DefaultAndTildePaths) {
  {
    ScopedEnv blank("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", "   ");
    EXPECT_EQ(CategoryMappingStore::databaseURL(), xdgDataHome() / "kelvra" / "category-mappings.db");
  }
  ScopedEnv tilde("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", "~/nested/folder/map.db");
  EXPECT_EQ(CategoryMappingStore::databaseURL(), homeDirectory() / "nested/folder/map.db");
  EXPECT_TRUE(std::filesystem::is_directory(homeDirectory() / "nested/folder"));
  EXPECT_TRUE(CategoryMappingStore::allMappings().empty());
  EXPECT_EQ(testing::permissionsOf(homeDirectory() / "nested/folder/map.db"), 0600u);
}

TEST(CategoryMappingStoreLocation, UnreadableFileIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads everything";
  TempDir dir;
  ScopedEnv env("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "locked.db").c_str());
  testing::writeFile(dir / "locked.db", "");
  std::filesystem::permissions(dir / "locked.db", std::filesystem::perms::none);
  try {
    CategoryMappingStore::allMappings();
    FAIL();
  } catch (const ScreenTimeDataError& error) {
    EXPECT_EQ(error.kind(), ScreenTimeDataError::Kind::permissionDenied);
    EXPECT_EQ(error.path(), (dir / "locked.db").string());
  }
}

}  // namespace
}  // namespace kelvra
