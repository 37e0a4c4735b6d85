#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sql/database.h"
#include "store/analytics_types.h"
#include "store/category_mapping_source.h"

namespace kelvra {

// The user's app-to-category assignment in category-mappings.db, one row per
// app name. Stateless: every operation opens its own connection and closes
// it before returning; safe from any thread. Errors are ScreenTimeDataError.
namespace CategoryMappingStore {

inline constexpr const char* kTableName = "app_category_map";

// SCREENTIME_CATEGORY_MAPPINGS_DB_PATH (trimmed, "~" expanded; its folder is
// created) or category-mappings.db in the data folder.
std::filesystem::path databaseURL();
std::pair<std::string, sql::Database> open();

std::vector<AppCategoryMapping> allMappings();
std::optional<std::string> category(const std::string& appName);
void setCategory(const std::string& appName, const std::string& category);
void removeMapping(const std::string& appName);
// (Re)fills the connection's temp.app_category_map with every mapping.
void loadIntoConnection(sql::Database& db, const std::string& databasePath);

void sortByAppName(std::vector<AppCategoryMapping>& mappings);

}  // namespace CategoryMappingStore

// The live CategoryMappingSource of the screen-time data service.
class CategoryMappingStoreSource final : public CategoryMappingSource {
 public:
  std::vector<AppCategoryMapping> allMappings() override { return CategoryMappingStore::allMappings(); }
  void setCategory(const std::string& appName, const std::string& category) override {
    CategoryMappingStore::setCategory(appName, category);
  }
  void removeMapping(const std::string& appName) override { CategoryMappingStore::removeMapping(appName); }
  void loadIntoConnection(sql::Database& db, const std::string& path) override {
    CategoryMappingStore::loadIntoConnection(db, path);
  }
};

}  // namespace kelvra
